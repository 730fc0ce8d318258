// Text from files can hold any byte; it reaches the screen as glyphs and never as control
// or escape bytes, on the terminal and in the text dump.
#include <gtest/gtest.h>

#include "cp437_oracle.h"
#include "key_encoder.h"
#include "pipe_run.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// Clear the screen and ring the bell, if it ever got through as bytes.
const std::string hostileName = "Evil\x1b[2J\x07Name";

const std::string hostileList() {
  return hubList("HUB", "Hub", {{"1", hostileName, "1", "EVIL"}});
}

TEST(FileText, ControlBytesShowAsGlyphsOnTheTerminal) {
  TemporaryBbs directory;
  directory.write("HUB", hostileList());
  TerminalSession session(directory);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.press(keys.script({"HUB", "<Enter>"}));
  ASSERT_TRUE(session.waitForText(1, 1, offer(hostileName, 1))) << session.describe();
  EXPECT_TRUE(shows(session, 1, 1, offer(hostileName, 1), {15, 0}));
  EXPECT_EQ(session.bells(), 0);
}

TEST(FileText, ControlBytesShowAsGlyphsInTheDump) {
  TemporaryBbs directory;
  directory.write("HUB", hostileList());
  PipeResult result = runPiped(directory, "HUB\r");  // input ends at the y/n wait
  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_EQ(result.output, oracleUtf8FromCp437(offer(hostileName, 1)) + "\n");
  EXPECT_EQ(result.output.find_first_of("\x1b\x07"), std::string::npos);
}

}  // namespace
}  // namespace quillset::test
