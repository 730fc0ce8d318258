// Screens that stay up while the program works for a while: the StatusBox of the review and
// of the search, and signals that arrive in the middle of that work. The work is held at the
// fault interposer's gate, one read of SFMCONF.DAT at a time, so it lasts as long as the test
// needs on any machine.
#include <gtest/gtest.h>
#include <signal.h>

#include "key_encoder.h"
#include "read_gate.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// Below 10,000 records the counter keeps to four digits and leaves the right edge alone.
constexpr int searchRecords = 9000;
constexpr int searchEntries = 3;

// SFMCONF.DAT is opened to check its length, to back it up, for the review, then once for each
// entry of the search.
constexpr int reviewOpening = 3;
constexpr int searchOpening = 4;

TerminalOptions heldAt(const ReadGate& gate, const TemporaryBbs& directory) {
  TerminalOptions options;
  options.extraEnvironment = gate.environment(directory);
  return options;
}

// Import from a one-entry list, decline it, then configure from a long list: the search
// makes one pass over the records per entry.
void startLongSearch(TerminalSession& session) {
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  std::string burst;
  for (const auto& key : keys.script({"TINY", "<Enter>", "n", "Y", "MANY", "<Enter>"}))
    burst += key;
  for (int answer = 0; answer < 9; ++answer) burst += keys.key(VTERM_KEY_ENTER);
  session.send(burst);
}

void writeLongSearchFiles(const TemporaryBbs& directory) {
  directory.write("SFMCONF.DAT", manyRecords(searchRecords));
  directory.write("TINY", hubList("TINY", "Tiny", {{"1", "Lone", "1", "LONE"}}));
  directory.write("MANY", manyEntries(searchEntries));
}

bool statusBoxShown(const TerminalSession& session, const std::string& label) {
  return session.showsText(1, 1, "\xDA") && session.showsText(1, 29, "\xBF") &&
         session.showsText(3, 29, "\xD9") && session.showsText(2, 3, label + " Conference #");
}

// The counter after the label; five digits and more run over the right edge.
std::string counterShown(const TerminalSession& session) {
  std::string digits;
  for (int column = 25; column <= session.columns(); ++column) {
    const std::uint8_t glyph = session.cell(2, column).glyph;
    if (glyph < '0' || glyph > '9') break;
    digits += static_cast<char>(glyph);
  }
  return digits;
}

::testing::AssertionResult statusBoxLooksRight(const TerminalSession& session,
                                               const std::string& label) {
  const Colours edge{15, 1};
  const Colours shade{0, 1};
  const std::string horizontal(27, '\xC4');
  const std::string counter = counterShown(session);
  if (counter.empty() || counter[0] == '0')
    return ::testing::AssertionFailure() << "no counter after the label\n" << session.describe();
  ::testing::AssertionResult checks[] = {
      shows(session, 1, 1, "\xDA" + horizontal, edge),
      shows(session, 1, 29, "\xBF", shade),
      shows(session, 2, 1, "\xB3 ", edge),
      shows(session, 2, 3, label + " Conference #" + counter, {14, 1}),
      counter.size() < 5 ? shows(session, 2, 29, "\xB3", shade) : ::testing::AssertionSuccess(),
      shows(session, 3, 1, "\xC0", edge),
      shows(session, 3, 2, horizontal + "\xD9", shade),
  };
  for (auto& check : checks)
    if (!check) return check;
  return ::testing::AssertionSuccess();
}

TEST(StatusBox, FrameLabelAndColoursWhileSearching) {
  TemporaryBbs directory;
  writeLongSearchFiles(directory);
  ReadGate gate("SFMCONF.DAT", searchOpening);
  TerminalSession session(directory, heldAt(gate, directory));
  startLongSearch(session);
  if (HasFatalFailure()) return;

  ASSERT_TRUE(passUntil(session, gate, [&] {
    return statusBoxShown(session, "Searching") && session.showsText(5, 1, "Hub conference ");
  })) << session.describe();
  EXPECT_TRUE(statusBoxLooksRight(session, "Searching"));
  EXPECT_TRUE(shows(session, 5, 1, "Hub conference ", {15, 0}));
  EXPECT_TRUE(showsRow(session, 4, "", {15, 0}));
  // Frame after frame the count moves on inside the same box.
  const std::string first = counterShown(session) + session.rowText(5);
  ASSERT_TRUE(passUntil(session, gate, [&] {
    return statusBoxShown(session, "Searching") &&
           counterShown(session) + session.rowText(5) != first;
  })) << session.describe();
  EXPECT_TRUE(statusBoxLooksRight(session, "Searching"));
}

// The review makes one pass only; held at the gate, its box stays up for several frames.
constexpr int reviewRecords = 9000;

TEST(StatusBox, FrameLabelAndColoursWhileReviewing) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", manyRecords(reviewRecords));
  directory.write("TINY", hubList("TINY", "Tiny", {{"1", "Lone", "1", "LONE"}}));
  ReadGate gate("SFMCONF.DAT", reviewOpening);
  TerminalSession session(directory, heldAt(gate, directory));
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.press(keys.script({"TINY", "<Enter>"}));

  ASSERT_TRUE(passUntil(session, gate, [&] { return statusBoxShown(session, "Reviewing"); }))
      << session.describe();
  EXPECT_TRUE(statusBoxLooksRight(session, "Reviewing"));
  EXPECT_TRUE(showsRow(session, 4, "", {7, 0}));
  // Frame after frame the count moves on inside the same box, until the offers begin.
  const std::string first = counterShown(session);
  ASSERT_TRUE(passUntil(session, gate, [&] {
    return statusBoxShown(session, "Reviewing") && counterShown(session) != first;
  })) << session.describe();
  EXPECT_TRUE(statusBoxLooksRight(session, "Reviewing"));
  gate.openForGood();
  const std::string offered = offer("Lone", reviewRecords + 1);
  ASSERT_TRUE(session.waitForText(1, 1, offered)) << session.describe();
}

struct SignalCase {
  const char* name;
  int signal;
  bool duringSearch;  // else at the first hub-name question
  friend std::ostream& operator<<(std::ostream& out, const SignalCase& c) { return out << c.name; }
};

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, RestoreTheTerminalAndEndByTheSignal) {
  TemporaryBbs directory;
  writeLongSearchFiles(directory);
  const auto records = directory.read("SFMCONF.DAT");
  ReadGate gate("SFMCONF.DAT", searchOpening);
  TerminalSession session(directory, heldAt(gate, directory));
  if (GetParam().duringSearch) {
    startLongSearch(session);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(passUntil(session, gate, [&] { return statusBoxShown(session, "Searching"); }))
        << session.describe();
  } else {
    ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  }
  session.signal(GetParam().signal);
  ASSERT_EQ(session.waitForExit(), killedBy(GetParam().signal)) << session.describe();
  EXPECT_TRUE(leftTerminalSane(session));
  EXPECT_EQ(directory.read("SFMCONF.DAT"), records);
}

INSTANTIATE_TEST_SUITE_P(Moments, Signals,
                         ::testing::Values(SignalCase{"TermAtThePrompt", SIGTERM, false},
                                           SignalCase{"InterruptAtThePrompt", SIGINT, false},
                                           SignalCase{"TermDuringTheSearch", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
