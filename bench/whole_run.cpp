// The whole-run benchmark: the real program on large generated BBS directories, in pipe mode
// and in a pseudo-terminal, side by side with the floor (the least work the same run needs),
// measured in this binary in the same run. Prints one table of medians, ratios and targets.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_run.h"
#include "fixtures.h"
#include "floor.h"

namespace fs = std::filesystem;
using namespace quillset::test;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Only the tail of the prompt. floorPrompt() writes the same ending, so one search text serves for
// QuillSet and for the floor.
constexpr std::string_view hubPrompt = "OAKSHADE) ";
constexpr std::string_view offerQuestion = "(y/n)";
// The sequence that ends a synchronized update. Text counts as shown once this follows it, so a
// half-drawn frame never stops a clock.
constexpr std::string_view frameEnd = "\x1b[?2026l";
constexpr std::string_view declinedExplanation = "Do you wish to make a .CNF file?";
// Each fixture takes its own seed from this one: the search uses it as it stands, the review adds
// 1 and the interactive run adds 2. The data is thus the same in each run of the benchmark.
constexpr std::uint64_t seed = 20240611;
// How long a screen or an end may take before the run counts as broken: generous, since the
// smoke run goes with the tests on loaded and sanitized builds too.
constexpr auto failAfter = defaultBound;

// The defaults are the full benchmark. parse() overwrites them from the command line, and --smoke
// swaps in tiny sizes. Each FixtureSize gives records first, then hub entries.
struct Options {
  std::string quillset = quillsetBinary();
  fs::path work = "bench-work";
  int runs = 7;
  bool smoke = false;
  bool keep = false;
  FixtureSize search{20000, 1000};
  FixtureSize review{1000000, 100};
  FixtureSize interactive{200, 20};
  std::size_t echoKeys = 1000;
  std::chrono::milliseconds wait = 2000ms;
};

// A file that cannot be opened reads as an empty string, not as an error. checkCnf() and tailOf()
// build on that: the first then fails its ending test, the second says that nothing was written.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // A failed open leaves the stream in a failed state too, so this one test also catches a path
  // that cannot be created.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The kernel's link to the running executable, so the floors can be started from this same binary
// whatever path or directory it was called from.
fs::path selfPath() {
  return fs::read_symlink("/proc/self/exe");
}

// The values of one figure, one per run or per key. median() and quantile() give NaN when there
// are none, but min() and max() dereference the result of the search and need at least one value.
class Samples {
 public:
  void add(double value) { values_.push_back(value); }
  bool empty() const { return values_.empty(); }
  double median() const { return quantile(0.5); }
  double min() const { return *std::min_element(values_.begin(), values_.end()); }
  double max() const { return *std::max_element(values_.begin(), values_.end()); }
  // (max - min) / median: how far apart the runs lie.
  double spread() const { return empty() ? NAN : (max() - min()) / median(); }
  // Nearest rank.
  double quantile(double q) const {
    if (values_.empty()) return NAN;
    // Sorted in a copy, so the method stays const and the values keep the order in which they were
    // added.
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    // Seven runs and q = 0.5 give ceil(3.5) = 4, the fourth smallest and so the middle one. With
    // an even count the lower of the two middle values is taken, never an average.
    auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    // Ranks count from 1. The clamp keeps q = 0, which gives rank 0, from reaching before the
    // first element.
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
  }

 private:
  std::vector<double> values_;
};

// What the system reports about a finished child, one sample per counted run: wall and CPU time in
// seconds, peak memory in KiB.
struct Measured {
  Samples wall, cpu, rss;
  void add(const Usage& usage) {
    wall.add(usage.wallSeconds);
    cpu.add(usage.cpuSeconds);
    rss.add(static_cast<double>(usage.peakRssKiB));
  }
};

// Everything the counted rounds collect and the tables read. The echo members hold one value per
// run, already a median or a 99th percentile over that run's keys, so the table shows medians of
// those.
struct Results {
  Measured searchPipe, searchFloor, searchPty, reviewPipe, reviewFloor;
  Samples terminalBytes;
  Samples promptCpu, questionCpu;
  Samples echoMedian, echoP99, floorEchoMedian, floorEchoP99;
  Samples startup, floorStartup;
};

// The last 400 bytes of a child's error log, enough for an exception message without flooding the
// terminal.
std::string tailOf(const fs::path& path) {
  std::string text = readFile(path);
  if (text.size() > 400) text = "..." + text.substr(text.size() - 400);
  return text.empty() ? "(nothing on standard error)" : text;
}

// Throws unless the child ended normally with status 0. Called before the output checks, so a
// crash is reported with its error log and not as a wrong or missing file.
void expectExit0(const Finished& finished, const std::string& what, const fs::path& errors) {
  if (finished.status == exitedWith(0)) return;
  std::ostringstream message;
  message << what << " ended with " << finished.status << ": " << tailOf(errors);
  throw std::runtime_error(message.str());
}

// One line of the final table, with its cells already formatted. printTable() decides the exit
// status by comparing the met cell with the text that verdict() makes, so the two must change
// together.
struct Row {
  std::string workload;
  std::string quillset;
  std::string floor;
  std::string ratio;
  std::string target;
  std::string met;
  double spread = NAN;  // the widest spread of the samples behind the row
};

double widestSpread(std::initializer_list<const Samples*> samples) {
  double widest = 0;
  // std::max keeps its first argument when the second is NaN, so samples without values do not
  // spoil the result.
  for (const Samples* one : samples) widest = std::max(widest, one->spread());
  return widest;
}

constexpr double trustedSpread = 0.10;

// The machine's load average and how many CPUs it has, as the kernel reports them.
struct MachineLoad {
  // NaN stays in place when /proc/loadavg cannot be opened, and busy() counts that as busy.
  double oneMinute = NAN;
  double fiveMinutes = NAN;
  double fifteenMinutes = NAN;
  long cpus = 0;
};

MachineLoad machineLoad() {
  MachineLoad load;
  std::ifstream in("/proc/loadavg");
  in >> load.oneMinute >> load.fiveMinutes >> load.fifteenMinutes;
  load.cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  return load;
}

std::string describe(const MachineLoad& load) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "load average %.2f %.2f %.2f, %ld CPUs", load.oneMinute,
                load.fiveMinutes, load.fifteenMinutes, load.cpus);
  return buffer;
}

// More than one runnable task per ten CPUs, or a load that cannot be read.
bool busy(const MachineLoad& load) {
  // Written as a negation because a comparison with NaN is false: an unknown load then comes out
  // as busy. With 8 CPUs the limit is a load of 0.8.
  return !(load.oneMinute <= static_cast<double>(load.cpus) / 10);
}

// Runs the whole benchmark from one set of options. prepare() makes the fixtures and the expected
// CONF= lines, round() runs the workloads and adds their samples to r_, and the print methods only
// read what was collected. A broken run throws, which ends the benchmark with no table.
class Bench {
 public:
  explicit Bench(Options options) : o_(std::move(options)), self_(selfPath()) {}

  int run();

 private:
  // A path below the work directory, used for plain files such as logs and key files as well as
  // for the BBS directories.
  fs::path dir(std::string_view name) const { return o_.work / std::string(name); }
  // QuillSet takes no arguments here; the directory it runs in tells it which BBS to work on. All
  // paths are made absolute because the child starts in that other directory, where a relative one
  // would lead elsewhere.
  Command quillsetIn(const fs::path& directory, std::string_view log) const {
    return Command{
        fs::absolute(o_.quillset).string(), {}, fs::absolute(directory), fs::absolute(dir(log))};
  }
  // Starts this binary again in one of its floor modes. As a child of its own, a floor is charged
  // for process start, CPU and memory in the same way as QuillSet.
  Command selfWith(std::vector<std::string> arguments, std::string_view log) const {
    return Command{self_.string(), std::move(arguments), fs::absolute(o_.work),
                   fs::absolute(dir(log))};
  }

  void prepare();
  void searchFloor(bool counted);
  void searchPipe(bool counted);
  void searchPty(bool counted);
  void reviewFloor(bool counted);
  void reviewPipe(bool counted);
  void interactive();
  void interactiveFloor();
  std::vector<double> echoLatencies(PtyChild& child, std::string_view what);
  void checkCnf(const fs::path& directory, const std::string& expected, std::string_view what);
  void round(bool counted);
  std::vector<Row> rows() const;
  // True when every target is met (always in a smoke run, which has none).
  bool printTable() const;
  void printDetails() const;
  // Says where the figures cannot be trusted: a busy machine, a row whose runs spread widely.
  void printWarnings() const;

  Options o_;
  fs::path self_;
  // The CONF= lines each run's .cnf file is compared with. prepare() fills both strings, so it
  // must come before the first round.
  std::string expectedSearch_;
  std::string expectedInteractive_;
  Results r_;
  MachineLoad loadBefore_;
  MachineLoad loadAfter_;
};

// Builds all that the rounds share, outside any measured time: three BBS directories, the key
// files that serve as standard input in pipe mode, and the reference lines for the two searches.
void Bench::prepare() {
  fs::create_directories(o_.work);
  std::cout << "generating fixtures in " << o_.work.string() << " ..." << std::flush;
  writeFixture(dir("search"), o_.search, seed);
  writeFixture(dir("review"), o_.review, seed + 1);
  writeFixture(dir("interactive"), o_.interactive, seed + 2);
  writeFile(dir("search-keys"), searchRunKeys(hubName, o_.search.hubEntries));
  writeFile(dir("review-keys"), reviewRunKeys(hubName, o_.review.hubEntries));
  // The reference for every search: the floor's own lines. One entry in ten names a record,
  // so at least that many lines must come out.
  std::size_t lines = floorSearch(dir("search"), hubName, dir("search-expected.cnf"));
  // With the default 1000 entries, fewer than 100 lines mean that the fixture or the floor is
  // broken, and comparing QuillSet with such a reference would prove little.
  if (lines < o_.search.hubEntries / 10)
    throw std::runtime_error("the search floor finds too little");
  expectedSearch_ = readFile(dir("search-expected.cnf"));
  floorSearch(dir("interactive"), hubName, dir("interactive-expected.cnf"));
  expectedInteractive_ = readFile(dir("interactive-expected.cnf"));
  std::cout << " done\n";
}

// Accepts a search only if its .cnf file is complete and its CONF= lines match the floor's in
// content and order. Without this a run that skipped work would count as a fast one.
void Bench::checkCnf(const fs::path& directory, const std::string& expected,
                     std::string_view what) {
  std::string cnf = readFile(directory / std::string(cnfFileName));
  // The file has to end with this line, so a search that stopped halfway is told apart from one
  // that found different records. A missing file reads as empty and fails here too.
  if (!cnf.ends_with("ANSI=ALL\r\n")) {
    throw std::runtime_error(std::string(what) + ": the .cnf file is missing or unfinished");
  }
  if (confLines(cnf) != expected) {
    throw std::runtime_error(std::string(what) + ": the CONF= lines differ from the floor's");
  }
}

// Measures the least work for the search. Its arguments match the --floor-search mode in main(),
// which needs exactly the BBS directory and the output file.
void Bench::searchFloor(bool counted) {
  Finished finished = runWithFiles(selfWith({"--floor-search", fs::absolute(dir("search")).string(),
                                             fs::absolute(dir("floor-search.cnf")).string()},
                                            "floor-search.log"),
                                   "/dev/null", dir("floor-search.out"));
  expectExit0(finished, "the search floor", dir("floor-search.log"));
  if (readFile(dir("floor-search.cnf")) != expectedSearch_) {
    throw std::runtime_error("the search floor's lines differ from its first run's");
  }
  // The checks above hold for the warm-up round as well; only the samples are left out.
  if (counted) r_.searchFloor.add(finished.usage);
}

void Bench::searchPipe(bool counted) {
  // The pipe and pty searches share this directory. A .cnf file left by the run before would let a
  // search that writes nothing pass checkCnf().
  fs::remove(dir("search") / std::string(cnfFileName));
  Finished finished = runWithFiles(quillsetIn(dir("search"), "search-pipe.log"), dir("search-keys"),
                                   dir("search-pipe.out"));
  expectExit0(finished, "the search in pipe mode", dir("search-pipe.log"));
  checkCnf(dir("search"), expectedSearch_, "the search in pipe mode");
  if (counted) r_.searchPipe.add(finished.usage);
}

// The pipe-mode search over again, but in a terminal, so that the difference between the two is
// the cost of the display. It also counts the bytes sent to that terminal.
void Bench::searchPty(bool counted) {
  fs::remove(dir("search") / std::string(cnfFileName));
  PtyChild child(quillsetIn(dir("search"), "search-pty.log"));
  if (!child.pumpUntil([&] { return child.received(hubPrompt); }, failAfter)) {
    throw std::runtime_error("the search in a pty shows no hub-name prompt: " +
                             tailOf(dir("search-pty.log")));
  }
  // All answers go out at once, when the prompt is up, so no time is spent on simulated typing.
  // The measured wall time still covers the start and the wait for the prompt.
  child.send(searchRunKeys(hubName, o_.search.hubEntries));
  auto finished = child.waitForExit(600s);
  if (!finished) throw std::runtime_error("the search in a pty does not end");
  expectExit0(*finished, "the search in a pty", dir("search-pty.log"));
  checkCnf(dir("search"), expectedSearch_, "the search in a pty");
  if (counted) {
    r_.searchPty.add(finished->usage);
    r_.terminalBytes.add(static_cast<double>(child.bytesReceived()));
  }
}

void Bench::reviewFloor(bool counted) {
  Finished finished = runWithFiles(selfWith({"--floor-review", fs::absolute(dir("review")).string(),
                                             fs::absolute(dir("floor-review.tlv")).string()},
                                            "floor-review.log"),
                                   "/dev/null", dir("floor-review.out"));
  expectExit0(finished, "the review floor", dir("floor-review.log"));
  // A record is 128 bytes, so the default million records must give a backup of 128,000,000 bytes.
  // Only the size is compared, which is cheap beside reading the file.
  if (fs::file_size(dir("floor-review.tlv")) != o_.review.records * 128) {
    throw std::runtime_error("the review floor's backup is incomplete");
  }
  if (counted) r_.reviewFloor.add(finished.usage);
}

void Bench::reviewPipe(bool counted) {
  // Without this the backup of the round before could satisfy the size check below.
  fs::remove(dir("review") / "SFMCONF.TLV");
  Finished finished = runWithFiles(quillsetIn(dir("review"), "review-pipe.log"), dir("review-keys"),
                                   dir("review-pipe.out"));
  expectExit0(finished, "the review in pipe mode", dir("review-pipe.log"));
  std::uintmax_t size = o_.review.records * 128;
  // The backup must be complete and the conference file must still have its generated size: this
  // run declines every entry, so nothing may be added.
  if (fs::file_size(dir("review") / "SFMCONF.TLV") != size ||
      fs::file_size(dir("review") / std::string(conferenceFileName)) != size) {
    throw std::runtime_error("the review in pipe mode left a wrong backup or conference file");
  }
  // Shows that the keys carried the run through all its questions to the last one, and that it did
  // not just end early with status 0.
  if (readFile(dir("review-pipe.out")).find(declinedExplanation) == std::string::npos) {
    throw std::runtime_error("the review in pipe mode did not end at the configuration question");
  }
  if (counted) r_.reviewPipe.add(finished.usage);
}

// Sends the keys one at a time and returns, for each, the seconds from just before the send until
// a frame end arrives. Both QuillSet and the echo floor go through here, so both are timed by the
// same rule.
std::vector<double> Bench::echoLatencies(PtyChild& child, std::string_view what) {
  std::vector<double> latencies;
  for (std::size_t i = 0; i < o_.echoKeys; ++i) {
    // Only output after this point can answer the key; the frame ends of earlier keys are still in
    // the buffer. It must be taken before the send.
    std::size_t mark = child.output().size();
    // A letter, then Backspace: every key changes the line, so every key gets a frame.
    auto sent = Clock::now();
    // The default 1000 keys are 500 letters and 500 Backspaces, so the line is empty again when
    // interactive() goes on to type the hub name.
    child.send(i % 2 == 0 ? "x" : "\x7f");
    if (!child.pumpUntil([&] { return child.received(frameEnd, mark); }, failAfter)) {
      throw std::runtime_error(std::string(what) + ": no echo for key " + std::to_string(i));
    }
    latencies.push_back(std::chrono::duration<double>(Clock::now() - sent).count());
  }
  return latencies;
}

// Reduces the keys of one run to two samples. For 1000 keys the 99th percentile is the 990th
// smallest value; for the 40 keys of a smoke run, ceil(39.6) = 40 makes it the largest.
void addLatencies(const std::vector<double>& latencies, Samples& median, Samples& p99) {
  Samples all;
  for (double value : latencies) all.add(value);
  median.add(all.median());
  p99.add(all.quantile(0.99));
}

// Takes five kinds of figures from one process, in the order a user would meet them: start-up
// time, CPU while resting at the prompt, key echo as median and 99th percentile, and CPU while
// resting at the first question. Then it answers the rest and checks the result. The steps depend
// on one another, since each needs the screen the step before leaves.
void Bench::interactive() {
  fs::remove(dir("interactive") / std::string(cnfFileName));
  PtyChild child(quillsetIn(dir("interactive"), "interactive.log"));
  auto promptShown = [&] {
    std::size_t at = child.output().find(hubPrompt);
    return at != std::string::npos && child.received(frameEnd, at);
  };
  if (!child.pumpUntil(promptShown, failAfter)) {
    throw std::runtime_error("no hub-name prompt in a pty: " + tailOf(dir("interactive.log")));
  }
  r_.startup.add(std::chrono::duration<double>(Clock::now() - child.started()).count());

  double before = child.cpuSecondsNow();
  // The condition never holds, so this pumps the terminal for the full o_.wait and its result
  // means nothing. The CPU time read before and after is what the child used while nobody typed.
  child.pumpUntil([] { return false; }, o_.wait);
  r_.promptCpu.add(child.cpuSecondsNow() - before);

  std::vector<double> latencies = echoLatencies(child, "QuillSet");
  addLatencies(latencies, r_.echoMedian, r_.echoP99);

  // The search for the question starts here, so nothing shown earlier can be taken for it.
  std::size_t mark = child.output().size();
  std::string hubLine = std::string(hubName) + "\r";
  child.send(hubLine);
  auto questionShown = [&] {
    std::size_t at = child.output().find(offerQuestion, mark);
    return at != std::string::npos && child.received(frameEnd, at);
  };
  if (!child.pumpUntil(questionShown, failAfter)) throw std::runtime_error("no offer in a pty");
  before = child.cpuSecondsNow();
  child.pumpUntil([] { return false; }, o_.wait);
  r_.questionCpu.add(child.cpuSecondsNow() - before);

  // searchRunKeys() starts with the hub name and its carriage return, which have been sent
  // already. For a hub called HUB the first four characters are dropped and the answers to the
  // entries remain.
  child.send(searchRunKeys(hubName, o_.interactive.hubEntries).substr(hubLine.size()));
  auto finished = child.waitForExit(60s);
  if (!finished) throw std::runtime_error("the interactive run does not end");
  expectExit0(*finished, "the interactive run", dir("interactive.log"));
  checkCnf(dir("interactive"), expectedInteractive_, "the interactive run");
}

// The floor for start-up and for echo, each with a small child of its own, timed in the same way
// as in interactive().
void Bench::interactiveFloor() {
  {
    PtyChild child(selfWith({"--floor-prompt"}, "floor-prompt.log"));
    auto shown = [&] {
      std::size_t at = child.output().find(hubPrompt);
      return at != std::string::npos && child.received(frameEnd, at);
    };
    if (!child.pumpUntil(shown, failAfter))
      throw std::runtime_error("the prompt floor shows nothing");
    r_.floorStartup.add(std::chrono::duration<double>(Clock::now() - child.started()).count());
    // This child leaves the terminal in line mode, where Ctrl-D on an empty line makes its read
    // return 0 and so ends its loop.
    child.send("\x04");
    if (!child.waitForExit(failAfter)) throw std::runtime_error("the prompt floor does not end");
  }
  PtyChild child(selfWith({"--floor-echo"}, "floor-echo.log"));
  if (!child.pumpUntil([&] { return child.received(frameEnd); }, failAfter)) {
    throw std::runtime_error("the echo floor does not start");
  }
  addLatencies(echoLatencies(child, "the echo floor"), r_.floorEchoMedian, r_.floorEchoP99);
  // Here the terminal is raw, so Ctrl-D arrives as an ordinary byte and floorEcho() itself
  // compares it.
  child.send("\x04");
  if (!child.waitForExit(failAfter)) throw std::runtime_error("the echo floor does not end");
}

void Bench::round(bool counted) {
  // The same order every round, so each row's two sides alternate (A B A B ...) and slow drift
  // (page cache, writeback, other load) reaches both alike.
  searchPipe(counted);
  searchFloor(counted);
  searchPty(counted);
  reviewPipe(counted);
  reviewFloor(counted);
  // The interactive parts take no counted argument and always add their samples, so they must stay
  // out of the warm-up round.
  if (counted) {
    interactive();
    interactiveFloor();
  }
}

// Returns the exit status: 0 when all targets are met, 1 when one is missed. A run that breaks
// leaves by an exception, which main() turns into 2.
int Bench::run() {
  std::cout << "QuillSet whole-run benchmark: " << o_.runs << " runs"
            << (o_.smoke ? " (smoke: tiny sizes, no targets)" : "") << "\n";
  loadBefore_ = machineLoad();
  std::cout << "before: " << describe(loadBefore_) << "\n";
  prepare();
  // One uncounted round fills the page cache, so the first counted run does not pay for cold files
  // alone.
  if (!o_.smoke) {
    std::cout << "warming up ..." << std::flush;
    round(false);
    std::cout << " done\n";
  }
  for (int i = 0; i < o_.runs; ++i) {
    std::cout << "run " << i + 1 << " of " << o_.runs << " ..." << std::flush;
    round(true);
    std::cout << " done\n";
  }
  if (!o_.keep) {
    // The review's three copies of the big file are not worth keeping.
    fs::remove(dir("review") / std::string(conferenceFileName));
    fs::remove(dir("review") / "SFMCONF.TLV");
    fs::remove(dir("floor-review.tlv"));
  }
  // Must be read before printing: both the table's heading and the warnings use it.
  loadAfter_ = machineLoad();
  std::cout << "after: " << describe(loadAfter_) << "\n";
  printDetails();
  bool met = printTable();
  printWarnings();
  return met ? 0 : 1;
}

// -- the table ---------------------------------------------------------------------------

std::string format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

// A comma goes in wherever the number of digits still to come is a multiple of three. 20000 has
// five digits, so it falls before index 2 and gives 20,000; the test for i > 0 keeps 100 from
// becoming ,100.
std::string thousands(std::size_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A smoke run gets a dash for each target, so printTable() finds no missed one and the exit status
// depends only on the runs working.
std::string verdict(bool smoke, bool met) {
  return smoke ? "-" : (met ? "met" : "NOT MET");
}

// Goes over the rows twice: first to find the widest cell of each column, the headings included,
// then to print with padding to that width.
void printRows(const std::vector<Row>& rows) {
  constexpr std::size_t columns = 7;
  auto cellsOf = [](const Row& row) {
    // NaN marks a row that was given no spread, such as peak memory or CPU while waiting.
    std::string spread = std::isnan(row.spread) ? "-" : format("%.1f %%", row.spread * 100);
    return std::array<std::string, columns>{row.workload, row.quillset, row.floor, row.ratio,
                                            row.target,   row.met,      spread};
  };
  const std::array<std::string, columns> head{"workload", "QuillSet", "floor", "ratio",
                                              "target",   "met",      "spread"};
  std::array<std::size_t, columns> width{};
  auto widen = [&](const std::array<std::string, columns>& cells) {
    for (std::size_t i = 0; i < columns; ++i) width[i] = std::max(width[i], cells[i].size());
  };
  widen(head);
  for (const Row& row : rows) widen(cellsOf(row));
  auto print = [&](const std::array<std::string, columns>& cells) {
    std::cout << "|";
    for (std::size_t i = 0; i < columns; ++i) {
      std::cout << ' ' << cells[i] << std::string(width[i] - cells[i].size(), ' ') << " |";
    }
    std::cout << "\n";
  };
  print(head);
  std::cout << "|";
  // Two more dashes than the column is wide, for the blank on either side of a cell.
  for (std::size_t w : width) std::cout << std::string(w + 2, '-') << "|";
  std::cout << "\n";
  for (const Row& row : rows) print(cellsOf(row));
}

// Turns the samples into table rows, formatted and judged. It works only from r_ and the options,
// so printTable() and printWarnings() can each call it and get the same rows. Times are kept in
// seconds and memory in KiB until they are formatted, and the limits are written in those units.
std::vector<Row> Bench::rows() const {
  const bool smoke = o_.smoke;
  auto secs = [](double s) { return format("%.3f s", s); };
  auto ms = [](double s) { return format("%.3f ms", s * 1e3); };
  auto ratio = [](double a, double b) { return format("%.2f x", a / b); };
  std::vector<Row> rows;

  double searchQ = r_.searchPipe.wall.median();
  double searchF = r_.searchFloor.wall.median();
  rows.push_back({"search " + thousands(o_.search.records) + " records x " +
                      thousands(o_.search.hubEntries) + " entries, pipe mode",
                  secs(searchQ), secs(searchF), ratio(searchQ, searchF), "<= 1.5 x floor",
                  verdict(smoke, searchQ <= 1.5 * searchF),
                  widestSpread({&r_.searchPipe.wall, &r_.searchFloor.wall})});

  // This row's reference is QuillSet's own pipe-mode median, not a floor, hence the note in its
  // cell.
  double pty = r_.searchPty.wall.median();
  rows.push_back({"the same search in a pty", secs(pty), secs(searchQ) + " (pipe)",
                  ratio(pty, searchQ), "<= 1.1 x pipe", verdict(smoke, pty <= 1.1 * searchQ),
                  widestSpread({&r_.searchPty.wall, &r_.searchPipe.wall})});

  double bytes = r_.terminalBytes.median();
  rows.push_back({"  written to the terminal", format("%.1f KiB", bytes / 1024), "-", "-",
                  "<= 256 KiB", verdict(smoke, bytes <= 256 * 1024),
                  widestSpread({&r_.terminalBytes})});

  double reviewQ = r_.reviewPipe.wall.median();
  double reviewF = r_.reviewFloor.wall.median();
  rows.push_back({"review " + thousands(o_.review.records) + " records with backup, pipe mode",
                  secs(reviewQ), secs(reviewF), ratio(reviewQ, reviewF), "<= 1.0 x floor",
                  verdict(smoke, reviewQ <= 1.0 * reviewF),
                  widestSpread({&r_.reviewPipe.wall, &r_.reviewFloor.wall})});

  // The largest of the three medians, so no workload can hide behind a smaller one. Samples are in
  // KiB, which makes the limit of 16 * 1024 equal to 16 MiB.
  double rssQ =
      std::max({r_.searchPipe.rss.median(), r_.searchPty.rss.median(), r_.reviewPipe.rss.median()});
  double rssF = std::max(r_.searchFloor.rss.median(), r_.reviewFloor.rss.median());
  rows.push_back({"peak memory of the search and review runs", format("%.1f MiB", rssQ / 1024),
                  format("%.1f MiB", rssF / 1024), ratio(rssQ, rssF), "<= 16 MiB",
                  verdict(smoke, rssQ <= 16 * 1024)});

  std::string waitText = format("%.1f s", static_cast<double>(o_.wait.count()) / 1000);
  // The limit is a fixed 10 ms however long the wait is; over the default 2 seconds that is half a
  // percent of one CPU.
  double promptCpu = r_.promptCpu.median();
  rows.push_back({"CPU while waiting " + waitText + " at the hub-name prompt", ms(promptCpu), "-",
                  "-", "<= 10 ms", verdict(smoke, promptCpu <= 0.010)});
  double questionCpu = r_.questionCpu.median();
  rows.push_back({"CPU while waiting " + waitText + " at the y/n question", ms(questionCpu), "-",
                  "-", "<= 10 ms", verdict(smoke, questionCpu <= 0.010)});

  double echo = r_.echoMedian.median();
  double echoF = r_.floorEchoMedian.median();
  rows.push_back({"key to echo in a pty, " + thousands(o_.echoKeys) + " keys, median", ms(echo),
                  ms(echoF), ratio(echo, echoF), "<= 1 ms", verdict(smoke, echo <= 0.001),
                  widestSpread({&r_.echoMedian, &r_.floorEchoMedian})});
  double p99 = r_.echoP99.median();
  double p99F = r_.floorEchoP99.median();
  rows.push_back({"key to echo, 99th percentile", ms(p99), ms(p99F), ratio(p99, p99F), "<= 5 ms",
                  verdict(smoke, p99 <= 0.005), widestSpread({&r_.echoP99, &r_.floorEchoP99})});

  double start = r_.startup.median();
  double startF = r_.floorStartup.median();
  rows.push_back({"start to the first prompt (query answered at once)", ms(start), ms(startF),
                  ratio(start, startF), "<= 20 ms", verdict(smoke, start <= 0.020),
                  widestSpread({&r_.startup, &r_.floorStartup})});

  return rows;
}

bool Bench::printTable() const {
  std::vector<Row> table = rows();
  std::cout << "\nMedians of " << o_.runs << " alternating runs; " << loadAfter_.cpus << " CPUs.\n";
  printRows(table);
  return std::none_of(table.begin(), table.end(),
                      [](const Row& row) { return row.met == "NOT MET"; });
}

void Bench::printWarnings() const {
  for (const auto& [when, load] :
       {std::pair{"before", loadBefore_}, std::pair{"after", loadAfter_}}) {
    if (busy(load)) {
      std::cout << "WARNING: the machine was busy " << when << " the runs (" << describe(load)
                << ", more than 1 per ten CPUs): the figures are not those of an idle machine\n";
    }
  }
  for (const Row& row : rows()) {
    // A comparison with NaN is false, so rows without a spread give no warning.
    if (row.spread > trustedSpread) {
      std::cout << "WARNING: the runs of \"" << row.workload << "\" spread "
                << format("%.1f %%", row.spread * 100) << " ((max - min) / median above 10 %)\n";
    }
  }
}

// The figures behind the ratios, for each kind of child process. min() and max() need a sample,
// which holds because parse() allows no fewer than one run.
void Bench::printDetails() const {
  struct Line {
    const char* name;
    const Measured* m;
  };
  const Line lines[] = {{"search, QuillSet, pipe", &r_.searchPipe},
                        {"search, QuillSet, pty", &r_.searchPty},
                        {"search, floor", &r_.searchFloor},
                        {"review, QuillSet, pipe", &r_.reviewPipe},
                        {"review, floor", &r_.reviewFloor}};
  std::cout << "\nchild process            wall median (min-max)        CPU median   peak RSS\n";
  for (const Line& line : lines) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%-24s %7.3f s (%.3f-%.3f)   %7.3f s   %6.1f MiB\n",
                  line.name, line.m->wall.median(), line.m->wall.min(), line.m->wall.max(),
                  line.m->cpu.median(), line.m->rss.median() / 1024);
    std::cout << buffer;
  }
}

// -- the floors run as children of this binary ----------------------------------------------

int floorPrompt() {
  // Ends like QuillSet's prompt and with a frame end, so interactiveFloor() can wait for it with
  // the same test that interactive() uses.
  std::string text =
      "Please Enter Hub's Name (LANTERN, RIVULET, OAKSHADE) " + std::string(frameEnd);
  if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) return 1;
  char c;
  while (::read(STDIN_FILENO, &c, 1) > 0) {
  }
  return 0;
}

// The least a program can do to echo keys: read one byte and write it back in one frame. The
// terminal's old settings are put back when the loop ends.
int floorEcho() {
  termios settings{};
  if (::tcgetattr(STDIN_FILENO, &settings) != 0) return 1;
  termios raw = settings;
  ::cfmakeraw(&raw);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::string ready(frameEnd);
  // Sent only once raw mode is on. interactiveFloor() waits for it before the first key; a key
  // sent earlier would be held until the end of a line and echoed by the terminal itself.
  if (::write(STDOUT_FILENO, ready.data(), ready.size()) < 0) return 1;
  char c;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\x04') {
    // Start of update, key and end of update go out in a single write, so the reader finds a
    // complete frame for each key.
    std::string echo = "\x1b[?2026h" + std::string(1, c) + std::string(frameEnd);
    if (::write(STDOUT_FILENO, echo.data(), echo.size()) < 0) break;
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  return 0;
}

// Reads the arguments from left to right, and a later one overrides an earlier one. Since --smoke
// sets all the sizes, an option that should change one of them has to follow it.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
      // Moves the caller's index on as well, so the loop does not take the value for the next
      // option.
      return argv[++i];
    };
    auto count = [&] { return static_cast<std::size_t>(std::stoull(value())); };
    if (arg == "--quillset") {
      o.quillset = value();
    } else if (arg == "--work") {
      o.work = value();
    } else if (arg == "--runs") {
      // At least one run, because the tables need a sample in each series.
      o.runs = std::max(1, std::stoi(value()));
    } else if (arg == "--keep") {
      o.keep = true;
    } else if (arg == "--search-records") {
      o.search.records = count();
    } else if (arg == "--hub-entries") {
      o.search.hubEntries = count();
    } else if (arg == "--review-records") {
      o.review.records = count();
    } else if (arg == "--echo-keys") {
      o.echoKeys = count();
    } else if (arg == "--smoke") {
      o.smoke = true;
      o.runs = 1;
      o.search = {300, 30};
      o.review = {2000, 5};
      o.interactive = {50, 5};
      o.echoKeys = 40;
      o.wait = 100ms;
    } else {
      throw std::runtime_error("unknown argument " + arg);
    }
  }
  return o;
}

}  // namespace

// One binary in two roles: with a floor mode as its first argument it is the child that Bench
// starts through selfWith(), otherwise it is the benchmark. A file floor with the wrong number of
// paths falls through to parse(), which rejects it as unknown.
int main(int argc, char** argv) {
  try {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--floor-search" && argc == 4) {
      floorSearch(argv[2], hubName, argv[3]);
      return 0;
    }
    if (mode == "--floor-review" && argc == 4) {
      floorReview(argv[2], argv[3]);
      return 0;
    }
    if (mode == "--floor-prompt") return floorPrompt();
    if (mode == "--floor-echo") return floorEcho();
    return Bench(parse(argc, argv)).run();
  } catch (const std::exception& error) {
    // The newline comes first because a progress message is often still waiting for its "done" on
    // the same line. Status 2 keeps a broken run apart from a missed target.
    std::cerr << "\nbench_whole_run: " << error.what() << "\n";
    return 2;
  }
}
