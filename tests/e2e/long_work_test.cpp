// Screens that stay up while the program works for a while: the StatusBox of the review and
// of the search, and signals that arrive in the middle of that work.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "key_encoder.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace e2e {
namespace {

// Below 10,000 records the counter keeps to four digits and leaves the right edge alone.
constexpr int searchRecords = 9000;
constexpr int searchEntries = 200;

// However fast the machine, the search lasts for many frames: the fault library makes every
// read of a file of the directory wait first, so each pass over the records takes several
// reads' worth of waiting.
constexpr const char* slowReadMicros = "20000";

TerminalOptions slowReadsIn(const BbsDirectory& directory) {
  TerminalOptions options;
  options.extraEnvironment["LD_PRELOAD"] = QUILLSET_INTERPOSER;
  options.extraEnvironment["QUILLSET_FAULT_DIR"] =
      std::filesystem::canonical(directory.path()).string();
  options.extraEnvironment["QUILLSET_SLOW_READ_US"] = slowReadMicros;
  options.extraEnvironment["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
  return options;
}

// Import from a one-entry list, decline it, then configure from a long list: the search
// makes one pass over the records per entry.
void startLongSearch(TerminalSession& session) {
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, texts::hubPrompt)) << session.describe();
  std::string burst;
  for (const auto& key : keys.script({"TINY", "<Enter>", "n", "Y", "MANY", "<Enter>"}))
    burst += key;
  for (int answer = 0; answer < 9; ++answer) burst += keys.key(VTERM_KEY_ENTER);
  session.send(burst);
}

void writeLongSearchFiles(const BbsDirectory& directory) {
  directory.write("SFMCONF.DAT", files::manyRecords(searchRecords));
  directory.write("TINY", files::hubList("TINY", "Tiny", {{"1", "Lone", "1", "LONE"}}));
  directory.write("MANY", files::manyEntries(searchEntries));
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
  BbsDirectory directory;
  writeLongSearchFiles(directory);
  TerminalSession session(directory, slowReadsIn(directory));
  startLongSearch(session);
  if (HasFatalFailure()) return;

  ASSERT_TRUE(session.waitFor([&] {
    return statusBoxShown(session, "Searching") && session.showsText(5, 1, "Hub conference ");
  })) << session.describe();
  EXPECT_TRUE(statusBoxLooksRight(session, "Searching"));
  EXPECT_TRUE(shows(session, 5, 1, "Hub conference ", {15, 0}));
  EXPECT_TRUE(showsRow(session, 4, "", {15, 0}));
  // Frame after frame the count moves on inside the same box.
  const std::string first = counterShown(session) + session.rowText(5);
  ASSERT_TRUE(session.waitFor([&] {
    return (statusBoxShown(session, "Searching") &&
            counterShown(session) + session.rowText(5) != first) ||
           !session.running();
  }));
  if (session.running()) {
    EXPECT_TRUE(statusBoxLooksRight(session, "Searching"));
  }
}

// The review makes one pass only, so only a large file keeps its box up for several frames.
// Long: a file of 128 MB and its backup.
constexpr int reviewRecords = 1'000'000;

TEST(LongReview, FrameLabelAndColoursWhileReviewing) {
  BbsDirectory directory;
  directory.write("SFMCONF.DAT", files::manyRecords(reviewRecords));
  directory.write("TINY", files::hubList("TINY", "Tiny", {{"1", "Lone", "1", "LONE"}}));
  TerminalSession session(directory);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, texts::hubPrompt)) << session.describe();
  session.press(keys.script({"TINY", "<Enter>"}));

  ASSERT_TRUE(session.waitFor([&] { return statusBoxShown(session, "Reviewing"); },
                              std::chrono::seconds(60)))
      << session.describe();
  EXPECT_TRUE(statusBoxLooksRight(session, "Reviewing"));
  EXPECT_TRUE(showsRow(session, 4, "", {7, 0}));
  // Frame after frame the count moves on inside the same box, until the offers begin.
  const std::string offer = texts::offer("Lone", reviewRecords + 1);
  const std::string first = counterShown(session);
  ASSERT_TRUE(session.waitFor(
      [&] {
        return (statusBoxShown(session, "Reviewing") && counterShown(session) != first) ||
               session.showsText(1, 1, offer);
      },
      std::chrono::seconds(60)));
  if (!session.showsText(1, 1, offer)) {
    EXPECT_TRUE(statusBoxLooksRight(session, "Reviewing"));
  }
  ASSERT_TRUE(session.waitForText(1, 1, offer, std::chrono::seconds(60))) << session.describe();
}

struct SignalCase {
  const char* name;
  int signal;
  bool duringSearch;  // else at the first hub-name question
  friend std::ostream& operator<<(std::ostream& out, const SignalCase& c) { return out << c.name; }
};

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, RestoreTheTerminalAndEndByTheSignal) {
  BbsDirectory directory;
  writeLongSearchFiles(directory);
  const auto records = directory.read("SFMCONF.DAT");
  TerminalSession session(directory,
                          GetParam().duringSearch ? slowReadsIn(directory) : TerminalOptions{});
  if (GetParam().duringSearch) {
    startLongSearch(session);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.waitFor([&] { return statusBoxShown(session, "Searching"); }))
        << session.describe();
  } else {
    ASSERT_TRUE(session.waitForText(4, 1, texts::hubPrompt)) << session.describe();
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
}  // namespace e2e
