// Standard input, output and error as a careless caller leaves them: closed, a full device, a
// pipe nobody reads. No file of the run ever takes the place of a closed one, a broken pipe
// never kills the run, and a final screen or help text that cannot be written is a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "process.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

enum class Stream { file, closed, fullDevice, brokenPipe };

struct Streams {
  Stream input = Stream::file;
  Stream output = Stream::file;
  Stream errors = Stream::file;
};

struct Outcome {
  ExitStatus status;
  bool timedOut = false;
  std::string output;
  std::string errors;
};

// A file beside the BBS directory, never inside it.
class Scratch {
 public:
  explicit Scratch(std::string_view bytes = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillset-std-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~Scratch() { std::filesystem::remove(path_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

// Between fork and exec: puts `stream` on `descriptor`.
void placeStream(int descriptor, Stream stream, const std::string& file, int brokenPipe) {
  int fd = -1;
  switch (stream) {
    case Stream::closed:
      ::close(descriptor);
      return;
    case Stream::file:
      fd = ::open(file.c_str(), descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY | O_TRUNC);
      break;
    case Stream::fullDevice:
      fd = ::open("/dev/full", O_WRONLY);
      break;
    case Stream::brokenPipe:
      fd = ::dup(brokenPipe);
      break;
  }
  if (fd < 0 || ::dup2(fd, descriptor) < 0) ::_exit(125);
  if (fd != descriptor) ::close(fd);
}

Outcome runWith(const TemporaryBbs& directory, std::string_view keys, Streams streams,
                const std::vector<std::string>& arguments = {}) {
  Scratch input(keys);
  Scratch output;
  Scratch errors;
  // A pipe whose reading end is gone before the program starts.
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  ::close(pipeEnds[0]);
  Environment environment = baseEnvironment(directory.path().string(), "C.UTF-8");

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    resetSignalsForChild();
    ::setsid();
    if (::chdir(directory.path().c_str()) != 0) ::_exit(126);
    placeStream(STDIN_FILENO, streams.input, input.path(), pipeEnds[1]);
    placeStream(STDOUT_FILENO, streams.output, output.path(), pipeEnds[1]);
    placeStream(STDERR_FILENO, streams.errors, errors.path(), pipeEnds[1]);
    PreparedExec(commandLine(programRunner(), quillsetBinary(), arguments), environment).exec();
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  Outcome outcome;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      outcome.timedOut = true;
      break;
    }
    ::poll(nullptr, 0, 2);
  }
  outcome.status = ExitStatus::fromWaitStatus(status);
  outcome.output = output.contents();
  outcome.errors = errors.contents();
  return outcome;
}

const std::string records = conferenceFile({"Main Board", "Files", "Chatter"});
const std::string oakshade = hubList(
    "OAKSHADE", "Oak shade hub",
    {{"1", "General Chat", "101", "GENERAL"}, {"0", "Programmers Corner", "103", "CODING"}});
// The second entry is accepted at level 300, which no record can hold: the run fails with
// SFMCONF.DAT open and writes its diagnostic line.
const std::string failingKeys = "OAKSHADE\rny300\r";
const std::string acceptingKeys = "OAKSHADE\rny99\rN";

std::string errorScreenDump() {
  std::string text;
  for (const auto& row : errorScreen()) text += row + "\n";
  return text;
}

void writeDirectory(const TemporaryBbs& directory) {
  directory.write("SFMCONF.DAT", records);
  directory.write("OAKSHADE", oakshade);
}

// What every file of the directory must be after the failing run, whatever it wrote where.
void expectFilesUntouchedByTheStreams(const TemporaryBbs& directory, const std::string& what) {
  EXPECT_EQ(directory.read("SFMCONF.DAT"), records) << what;
  EXPECT_EQ(directory.read("SFMCONF.TLV"), records) << what;
  EXPECT_EQ(directory.read("TOLVANE.ADD"), oakshade) << what;
  EXPECT_EQ(directory.read("OAKSHADE"), oakshade) << what;
  EXPECT_EQ(directory.read(".quillset.lock"), "") << what;
  EXPECT_EQ(directory.names(), (std::set<std::string>{".quillset.lock", "OAKSHADE", "SFMCONF.DAT",
                                                      "SFMCONF.TLV", "TOLVANE.ADD"}))
      << what;
}

TEST(StandardStreams, ClosedOnesAreNeverTakenByTheRunsFiles) {
  struct {
    const char* what;
    Streams streams;
  } cases[] = {
      {"standard output closed", {Stream::file, Stream::closed, Stream::file}},
      {"standard error closed", {Stream::file, Stream::file, Stream::closed}},
      {"both closed", {Stream::file, Stream::closed, Stream::closed}},
  };
  for (const auto& c : cases) {
    TemporaryBbs directory;
    writeDirectory(directory);
    Outcome outcome = runWith(directory, failingKeys, c.streams);
    ASSERT_FALSE(outcome.timedOut) << c.what;
    EXPECT_EQ(outcome.status, exitedWith(0)) << c.what;
    expectFilesUntouchedByTheStreams(directory, c.what);
  }
}

TEST(StandardStreams, BrokenErrorPipeNeverKillsTheRun) {
  TemporaryBbs directory;
  writeDirectory(directory);
  Outcome outcome =
      runWith(directory, failingKeys, {Stream::file, Stream::file, Stream::brokenPipe});
  ASSERT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.status, exitedWith(0));
  EXPECT_EQ(outcome.output, errorScreenDump());
  expectFilesUntouchedByTheStreams(directory, "standard error a broken pipe");
}

TEST(StandardStreams, OutputThatCannotBeWrittenIsAFailure) {
  struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string keys;
  } cases[] = {
      {"help", {"--help"}, ""},
      {"version", {"--version"}, ""},
      {"final screen of a whole run", {}, acceptingKeys},
  };
  for (const auto& c : cases) {
    for (Stream output : {Stream::fullDevice, Stream::brokenPipe}) {
      TemporaryBbs directory;
      writeDirectory(directory);
      Outcome outcome =
          runWith(directory, c.keys, {Stream::file, output, Stream::file}, c.arguments);
      ASSERT_FALSE(outcome.timedOut) << c.what;
      EXPECT_EQ(outcome.status, exitedWith(1)) << c.what;
      if (c.arguments.empty()) {
        // The run itself went through: only its last screen was lost.
        EXPECT_EQ(directory.read("SFMCONF.DAT"),
                  records + conferenceRecord("Programmers Corner", "CODING", 99))
            << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace quillset::test
