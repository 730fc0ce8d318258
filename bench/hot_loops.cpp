// The loops a long run spends its time in, one benchmark each, on the same generated files as
// the whole-run benchmark. "per_record" and the like are time per item: compare them with the
// floor cases beside them.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conferences/conference_file.h"
#include "conferences/hub_list.h"
#include "conferences/name_finder.h"
#include "conferences/review.h"
#include "console/text_screen.h"
#include "files/file_system.h"
#include "fixtures.h"
#include "temporary_bbs.h"
#include "terminal/protocol/renderer.h"

namespace fs = std::filesystem;
using namespace quillset;
using namespace quillset::test;

namespace {

constexpr std::size_t records = 20000;
constexpr std::size_t hubEntries = 1000;
constexpr std::uint64_t seed = 20240611;

// One generated BBS directory for the whole program, removed at exit.
class GeneratedBbs {
 public:
  GeneratedBbs() {
    writeFixture(bbs_.path(), {records, hubEntries}, seed);
    hubList_ = makeHubList(records, hubEntries, seed);
  }
  const fs::path& path() const { return bbs_.path(); }
  const HubListShape& hubList() const { return hubList_; }

 private:
  // On the file system the system's temporary files live on, as a BBS's files do: reads from
  // memory-backed storage cost otherwise and would move the figures away from a sysop's.
  TemporaryBbs bbs_{std::filesystem::temp_directory_path()};
  HubListShape hubList_;
};

const GeneratedBbs& directory() {
  static GeneratedBbs instance;
  return instance;
}

benchmark::Counter perItem(double items) {
  return benchmark::Counter(
      items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// -- record scan ----------------------------------------------------------------------------

// One pass of the search: open, readRecord and atEnd until the end.
void RecordScan(benchmark::State& state) {
  BbsDirectory bbs(directory().path().string());
  RecordBuffer buffer;
  for (auto _ : state) {
    ConferenceFile file = openConferenceFile(bbs, "sfmconf.dat", false);
    std::size_t reads = 0;
    do {
      benchmark::DoNotOptimize(file.readRecord(buffer));
      ++reads;
    } while (!file.atEnd());
    file.close();
    if (reads != records + 1) state.SkipWithError("wrong number of reads");
  }
  state.counters["per_record"] = perItem(records + 1);
}
BENCHMARK(RecordScan)->Unit(benchmark::kMillisecond);

// The floor's pass: large reads, the name field looked at in place.
void RecordScanFloor(benchmark::State& state) {
  std::vector<char> block(1 << 20);
  std::string file = (directory().path() / "SFMCONF.DAT").string();
  for (auto _ : state) {
    int fd = ::open(file.c_str(), O_RDONLY);
    std::size_t seen = 0;
    ssize_t got;
    while ((got = ::read(fd, block.data(), block.size())) > 0) {
      for (ssize_t at = 0; at + 128 <= got; at += 128) {
        benchmark::DoNotOptimize(block[static_cast<std::size_t>(at) + 3]);
        ++seen;
      }
    }
    ::close(fd);
    if (seen != records) state.SkipWithError("wrong number of records");
  }
  state.counters["per_record"] = perItem(records);
}
BENCHMARK(RecordScanFloor)->Unit(benchmark::kMillisecond);

// -- name test --------------------------------------------------------------------------------

std::vector<std::array<std::uint8_t, nameFieldSize>> nameFields() {
  std::vector<std::array<std::uint8_t, nameFieldSize>> fields;
  for (std::size_t i = 0; i < records; ++i) {
    auto bytes = recordBytes(conferenceAt(i, seed));
    std::array<std::uint8_t, nameFieldSize> field;
    std::copy(bytes.begin() + 3, bytes.begin() + 43, field.begin());
    fields.push_back(field);
  }
  return fields;
}

// Every hub name against every record's field, as the search does. Arg 0: the names that find
// records; 1: the others (nine in ten of a real list).
void NameTest(benchmark::State& state) {
  auto fields = nameFields();
  std::vector<std::string> names;
  const auto& entries = directory().hubList().entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if ((i % 10 == 3) == (state.range(0) == 0)) names.push_back(entries[i].name);
  }
  names.resize(std::min<std::size_t>(names.size(), 20));
  for (auto _ : state) {
    std::size_t found = 0;
    for (const std::string& name : names) {
      const NameFinder finder(name);
      for (const auto& field : fields) found += finder.foundIn(field);
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["per_test"] = perItem(static_cast<double>(names.size() * fields.size()));
}
BENCHMARK(NameTest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void NameTestFloor(benchmark::State& state) {
  auto fields = nameFields();
  std::vector<std::string> names;
  const auto& entries = directory().hubList().entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if ((i % 10 == 3) == (state.range(0) == 0)) names.push_back(entries[i].name);
  }
  names.resize(std::min<std::size_t>(names.size(), 20));
  for (auto _ : state) {
    std::size_t found = 0;
    for (const std::string& name : names) {
      for (const auto& field : fields) {
        std::string_view text(reinterpret_cast<const char*>(field.data()), field.size());
        found += text.find(name) != std::string_view::npos;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["per_test"] = perItem(static_cast<double>(names.size() * fields.size()));
}
BENCHMARK(NameTestFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// -- hub list -------------------------------------------------------------------------------

void HubListRead(benchmark::State& state) {
  BbsDirectory bbs(directory().path().string());
  for (auto _ : state) {
    HubListFile file = openHubList(bbs, std::string(hubName));
    benchmark::DoNotOptimize(readHubHeader(file));
    std::size_t read = 0;
    do {
      benchmark::DoNotOptimize(readHubEntry(file));
      ++read;
    } while (!file.atEndOfData());
    if (read != hubEntries) state.SkipWithError("wrong number of entries");
  }
  state.counters["per_entry"] = perItem(hubEntries);
}
BENCHMARK(HubListRead)->Unit(benchmark::kMicrosecond);

// -- status line ------------------------------------------------------------------------------

// What the terminal console does when the model tells it of changes, every 1024th: look at the
// clock.
class CountingObserver : public ScreenObserver {
 public:
  void screenChanged() override { benchmark::DoNotOptimize(++changes_); }

 private:
  std::uint64_t changes_ = 0;
};

// The status line of one scan step in the middle of a pass, drawn by the scan step's own code.
// Arg 1: with an observer. The screen is read only at the end, as a frame would read it.
void StatusUpdate(benchmark::State& state) {
  TextScreen screen;
  CountingObserver observer;
  if (state.range(0) == 1) screen.setObserver(&observer, 1024);
  screen.clearScreen();
  screen.drawStatusBox();
  ScanState scan;
  scan.statusLabel = "Searching";
  for (auto _ : state) {
    ++scan.conferenceCounter;
    showScanStatus(scan, screen);
    benchmark::ClobberMemory();
  }
  std::string shown = "Searching Conference #" + std::to_string(scan.conferenceCounter);
  if (screen.rowText(2).substr(2, shown.size()) != shown) {
    state.SkipWithError("status line not drawn");
  }
}
BENCHMARK(StatusUpdate)->Arg(0)->Arg(1);

// The whole scan step of the search (record read and status line) plus the name test: the
// search's cost per record in pipe mode.
void SearchPass(benchmark::State& state) {
  BbsDirectory bbs(directory().path().string());
  TextScreen screen;
  screen.clearScreen();
  screen.drawStatusBox();
  ScanState scan;
  scan.statusLabel = "Searching";
  const NameFinder finder(directory().hubList().entries[3].name);
  std::size_t found = 0;
  for (auto _ : state) {
    scan.conferenceCounter = 0;
    ConferenceFile file = openConferenceFile(bbs, "sfmconf.dat", false);
    do {
      scanStep(scan, file, screen);
      found += finder.foundIn(scan.buffer.record().nameField());
    } while (!file.atEnd());
    file.close();
  }
  if (found == 0) state.SkipWithError("the name was found nowhere");
  state.counters["per_record"] = perItem(records + 1);
}
BENCHMARK(SearchPass)->Unit(benchmark::kMillisecond);

// -- renderer --------------------------------------------------------------------------------

// Arg 0: a frame after one status counter change (the search's usual frame); 1: a frame of a
// whole screen after the terminal was lost (resize, continue); 2: nothing changed.
void RendererFrame(benchmark::State& state) {
  TextScreen screen;
  screen.clearScreen();
  screen.drawStatusBox();
  screen.setColour(15, 0);
  for (int row = 5; row <= 24; ++row) {
    screen.moveCursor(row, 1);
    screen.printText(std::string(79, static_cast<char>('A' + row)));
  }
  Renderer renderer(GlyphMode::utf8, CursorStyle::decscusr);
  renderer.setGeometry(25, 80, 1);
  benchmark::DoNotOptimize(renderer.frame(screen));
  std::int32_t counter = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      screen.showStatusLine("Searching Conference #" + std::to_string(++counter));
    } else if (state.range(0) == 1) {
      renderer.invalidate();
    }
    std::string frame = renderer.frame(screen);
    bytes += frame.size();
    benchmark::DoNotOptimize(frame);
  }
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(RendererFrame)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
