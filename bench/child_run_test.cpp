#include "child_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "process_state.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

using namespace std::chrono_literals;

Command shell(const TemporaryBbs& directory, const std::string& script) {
  return Command{"/bin/sh", {"-c", script}, directory.path(), directory.pathOf("errors")};
}

// Without the answers QuillSet waits half a second at every start and guesses its place, so
// every figure of the pty rows would be off.
TEST(BenchChild, PtyReaderAnswersBothStartUpQueries) {
  TemporaryBbs directory;
  PtyChild child(shell(directory,
                       "stty raw -echo; printf '\\033[6n\\033[c'; head -c 13 | od -An -tx1; "
                       "printf 'done'"));
  ASSERT_TRUE(child.pumpUntil([&] { return child.received("done"); }, defaultBound))
      << child.output();
  EXPECT_TRUE(child.received("1b 5b 31 3b 31 52 1b 5b 3f 31 3b 32 63")) << child.output();
  auto finished = child.waitForExit(defaultBound);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->status, exitedWith(0));
}

TEST(BenchChild, PtyKeysArriveInOrder) {
  TemporaryBbs directory;
  PtyChild child(
      shell(directory, "stty raw -echo; printf 'ready'; head -c 5 | od -An -c; printf 'done'"));
  // Keys typed before raw mode would meet the line discipline, as for any program.
  ASSERT_TRUE(child.pumpUntil([&] { return child.received("ready"); }, defaultBound));
  child.send("ab\x7f\rz");
  ASSERT_TRUE(child.pumpUntil([&] { return child.received("done"); }, defaultBound))
      << child.output();
  EXPECT_TRUE(child.received("a   b 177  \\r   z")) << child.output();
}

// The waiting rows read the child's CPU time while it runs: a probe that reads nothing would
// show a perfect result.
TEST(BenchChild, CpuProbeTellsBusyFromIdle) {
  TemporaryBbs directory;
  PtyChild idle(shell(directory, "printf ready; read line"));
  PtyChild busy(shell(directory, "printf ready; while :; do :; done"));
  // Sampled from the moment each is in its loop: the shell's own start costs CPU too.
  ASSERT_TRUE(idle.pumpUntil([&] { return idle.received("ready"); }, defaultBound));
  ASSERT_TRUE(busy.pumpUntil([&] { return busy.received("ready"); }, defaultBound));
  double idleBefore = idle.cpuSecondsNow();
  double busyBefore = busy.cpuSecondsNow();
  // However the machine shares its cores, the busy one gets there while the idle one rests;
  // neither writes, so nothing but its CPU time says when.
  EXPECT_TRUE(pollUntil([&] { return busy.cpuSecondsNow() - busyBefore > 0.005; }, defaultBound));
  EXPECT_LT(idle.cpuSecondsNow() - idleBefore, 0.005);
}

TEST(BenchChild, FilesRunFeedsInputAndReportsTheExit) {
  TemporaryBbs directory;
  directory.write("in", "keys\r");
  Finished finished = runWithFiles(shell(directory, "cat; pwd >&2; exit 3"), directory.pathOf("in"),
                                   directory.pathOf("out"));
  EXPECT_EQ(finished.status, exitedWith(3));
  EXPECT_EQ(directory.read("out"), "keys\r");
  EXPECT_EQ(directory.read("errors"), directory.path().string() + "\n");  // ran in the directory
  EXPECT_GT(finished.usage.peakRssKiB, 0);
  EXPECT_GT(finished.usage.wallSeconds, 0);
}

}  // namespace
}  // namespace quillset::test
