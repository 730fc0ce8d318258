// Another program changes SFMCONF.DAT while the sysop looks at an offer: the answer y must
// not put the record at the position the run counted (over the other program's bytes, or
// after a hole) nor at the new end under a number no longer true. The run ends on the error
// screen and the file stays as the other program left it.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenario_data.h"
#include "screen_checks.h"
#include "temporary_bbs.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

const std::string records = conferenceFile({"Main Board", "Files", "Chatter"});
const std::string generalChat = conferenceRecord("General Chat", "GENERAL", 200);

TEST(OutsideChange, BetweenTwoOffersEndsOnTheErrorScreenWithoutWriting) {
  struct {
    const char* what;
    std::string left;  // SFMCONF.DAT as the other program leaves it
  } cases[] = {
      {"truncated", records.substr(0, 128)},
      {"appended to", records + generalChat + conferenceRecord("Added Elsewhere", "ELSE", 10)},
  };
  for (const auto& c : cases) {
    TemporaryBbs directory;
    directory.write("SFMCONF.DAT", records);
    directory.write("OAKSHADE", hubList("OAKSHADE", "Oak shade hub",
                                        {{"1", "General Chat", "101", "GENERAL"},
                                         {"1", "Games Room", "104", "GAMES"}}));
    TerminalSession session(directory);
    ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
    session.send("OAKSHADE\ry");
    ASSERT_TRUE(session.waitForText(2, 1, offer("Games Room", 5))) << session.describe();
    ASSERT_EQ(directory.read("SFMCONF.DAT"), records + generalChat) << c.what;

    directory.write("SFMCONF.DAT", c.left);
    session.send("y");
    ASSERT_TRUE(session.waitForText(1, 1, errorScreen()[0])) << session.describe();
    ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();
    EXPECT_TRUE(directory.read("SFMCONF.DAT") == c.left)
        << c.what << ": SFMCONF.DAT has " << directory.read("SFMCONF.DAT").value_or("").size()
        << " bytes, the other program left " << c.left.size();
    EXPECT_TRUE(leftTerminalSane(session));
  }
}

}  // namespace
}  // namespace quillset::test
