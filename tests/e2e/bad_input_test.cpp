// Broken and unusual files in the BBS directory: each run ends as the reading rules say or on
// the error screen, with exit status 0 and the conference file whole, never a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "pipe_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

// Deterministic noise: every byte value, NUL and 26 included, in no useful order.
std::string binaryNoise(std::size_t size) {
  // Each step computes state * 1103515245 + 12345 modulo 2^32; unsigned arithmetic wraps, so the
  // bytes are the same on every run. The top byte is taken because the low bits of such a sequence
  // repeat after a few steps. From 12345 the first state is 3554416254, which gives the byte 0xD3.
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

const std::string oneEntry = hubList("HUB", "Hub tag", {{"1", "Files", "7", "FILES"}});

struct BadInputCase {
  const char* name;
  std::function<void(const TemporaryBbs&)> prepare;
  std::string keys;
  bool errorScreen;                           // the run must end on the error screen
  std::optional<std::string> conferenceFile;  // SFMCONF.DAT afterwards; nullopt: no file
  friend std::ostream& operator<<(std::ostream& out, const BadInputCase& c) {
    return out << c.name;
  }
};

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, EndsCleanlyWithTheConferenceFileWhole) {
  const BadInputCase& c = GetParam();
  TemporaryBbs directory;
  c.prepare(directory);
  PipeResult result = runPiped(directory, c.keys);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.status, exitedWith(0));
  if (c.errorScreen) {
    EXPECT_EQ(result.output, dump(errorScreen()));
  }
  EXPECT_EQ(directory.read("SFMCONF.DAT"), c.conferenceFile);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(BadInputCase{"HubListIsADirectory",
                                   [](const TemporaryBbs& d) {
                                     d.write("SFMCONF.DAT", threeRecords);
                                     std::filesystem::create_directory(d.path() / "HUB");
                                   },
                                   "HUB\r", true, threeRecords},
                      BadInputCase{"BinaryHubList",
                                   [](const TemporaryBbs& d) {
                                     d.write("SFMCONF.DAT", threeRecords);
                                     d.write("HUB", binaryNoise(4096));
                                   },
                                   "HUB\r" + std::string(200, 'n') + "N", false, threeRecords},
                      BadInputCase{"TenMegabyteOneLineHubList",
                                   [](const TemporaryBbs& d) {
                                     d.write("SFMCONF.DAT", threeRecords);
                                     d.write("HUB", std::string(10 << 20, 'x') + "\r\n");
                                   },
                                   "HUB\r", true, threeRecords},
                      BadInputCase{"OneByteConferenceFileIsRefusedUnchanged",
                                   [](const TemporaryBbs& d) {
                                     d.write("SFMCONF.DAT", "x");
                                     d.write("HUB", oneEntry);
                                   },
                                   "HUB\ry", true, "x"},
                      BadInputCase{"PartialLastRecordIsRefusedUnchanged",
                                   [](const TemporaryBbs& d) {
                                     d.write("SFMCONF.DAT", threeRecords + "half");
                                     d.write("HUB", oneEntry);
                                   },
                                   "HUB\ry", true, threeRecords + "half"},
                      BadInputCase{"EmptyConferenceFileGetsConferenceOne",
                                   [](const TemporaryBbs& d) {
                                     d.write("SFMCONF.DAT", "");
                                     d.write("HUB", oneEntry);
                                   },
                                   "HUB\ryN", false, conferenceRecord("Files", "FILES", 200)},
                      BadInputCase{"ConferenceFileIsADirectory",
                                   [](const TemporaryBbs& d) {
                                     std::filesystem::create_directory(d.path() / "SFMCONF.DAT");
                                     d.write("HUB", oneEntry);
                                   },
                                   "HUB\r", true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A torn last record (a disk that filled while the fragment could not be taken back) must not
// replace the last good backup: the run that refuses the file leaves the backup alone.
TEST(BadInput, RefusedConferenceFileKeepsTheOlderBackup) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", threeRecords + "torn");
  directory.write("SFMCONF.TLV", threeRecords);
  directory.write("HUB", oneEntry);
  PipeResult result = runPiped(directory, "HUB\ry");
  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_EQ(result.output, dump(errorScreen()));
  EXPECT_EQ(directory.read("SFMCONF.TLV"), threeRecords);
  EXPECT_EQ(directory.read("SFMCONF.DAT"), threeRecords + "torn");
}

}  // namespace
}  // namespace quillset::test
