// Signals sent to the program in a terminal at each kind of wait and in the middle of long
// work: the ending signals leave the terminal as the shell had it and SFMCONF.DAT whole; a
// stop and a resize paint the screen again as it was. Also hostile hub list text in a
// terminal: nothing of it reaches the terminal as a control byte.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "child_run.h"
#include "process_state.h"
#include "read_gate.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "temporary_bbs.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

constexpr int reviewRecords = 5000;
// The reads of SFMCONF.DAT are held at the interposer's gate, so that a review or a search is
// interrupted in the middle however fast it runs: the file is opened to check its length, to
// back it up, for the review, then for each entry of the search.
constexpr int reviewOpening = 3;
constexpr int searchOpening = 4;

std::string rivulet() {
  return hubList("RIVULET", "Riverbank BBS, hub node",
                 {{"1", "General Chat", "101", "GENERAL"},
                  {"0", "Sysops Only", "102", "SYSOPS"},
                  {"1", "Games Room", "104", "GAMES"}});
}

// Before the signal: keys, then what the screen must show.
struct Moment {
  const char* name;
  int heldOpening;  // 0: no gate
  std::string keys;
  std::string shown;
  std::size_t accepted;  // records appended by then
  std::string rest;      // the keys that take the run on to its end, accepting all three
};

const std::string configureKeys = "YRIVULET\r\r\r\r\r\r\r\r\r\r";

const Moment moments[] = {
    {"line_input", 0, "", "Please Enter Hub's Name (LANTERN, RIVULET, OAKSHADE)", 0,
     "RIVULET\ryy77\ry" + configureKeys},
    {"yes_no", 0, "RIVULET\ry", "Do you wish to add Sysops Only as conference # ", 1,
     "y77\ry" + configureKeys},
    {"cnf_question", 0, "RIVULET\ryy77\ry", "Do you wish to make a .CNF file?", 3, configureKeys},
    // Inside the question box: its bottom border lies below the print position.
    {"nine_questions", 0, "RIVULET\ryy77\ryYRIVULET\r", "Enter your JNet work directory", 3,
     "\r\r\r\r\r\r\r\r\r"},
    {"long_review", reviewOpening, "RIVULET\r", "Reviewing Conference #", 0, ""},
    {"long_search", searchOpening, "RIVULET\rnnnYRIVULET\r\r\r\r\r\r\r\r\r\r",
     "Searching Conference #", 0, ""},
};

std::vector<std::string> acceptedRecords() {
  return {conferenceRecord("General Chat", "GENERAL", 200),
          conferenceRecord("Sysops Only", "SYSOPS", 77),
          conferenceRecord("Games Room", "GAMES", 200)};
}

bool anyRowShows(const TerminalSession& session, const std::string& text) {
  for (int row = 1; row <= session.rows(); ++row) {
    if (session.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// From `firstRow` down (`count` rows, or to the bottom): above the program's first row the
// cells are the shell's, which the program never paints again.
std::string screenText(const TerminalSession& session, int firstRow = 1, int count = 0) {
  std::string text;
  int last = count > 0 ? firstRow + count - 1 : session.rows();
  for (int row = firstRow; row <= last; ++row) text += session.rowText(row) + "\n";
  return text;
}

class TerminalFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SIGQUIT dumps core by default; no core file may land in a BBS directory.
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
  }

  // With `jobShell` the program runs as a job of the shell stand-in, which is then the
  // session's process; jobPid() is the program's.
  void start(const Moment& moment, bool jobShell = false) {
    records_ = manyRecords(reviewRecords);
    directory_.write("SFMCONF.DAT", records_);
    directory_.write("RIVULET", rivulet());
    TerminalOptions options;
    options.extraEnvironment = {{"QUILLSET_DIALUP1", dialUp1}, {"QUILLSET_DIALUP2", dialUp2}};
    if (moment.heldOpening > 0) {
      gate_ = std::make_unique<ReadGate>("SFMCONF.DAT", moment.heldOpening);
      options.extraEnvironment.merge(gate_->environment(directory_));
    }
    options.asJob = jobShell;
    session_ = std::make_unique<TerminalSession>(directory_, options);
    jobPid_ = session_->programPid();
    ASSERT_TRUE(session_->waitForText(4, 1, hubPrompt)) << session_->describe();
    session_->send(moment.keys);
    auto shown = [&] { return anyRowShows(*session_, moment.shown); };
    ASSERT_TRUE(gate_ ? passUntil(*session_, *gate_, shown) : session_->waitFor(shown))
        << session_->describe();
  }

  // SFMCONF.DAT is the original records and the accepted ones so far, whole; the backup is
  // the original; no temporary is left.
  void expectFilesWhole(std::size_t accepted) {
    std::string expected = records_;
    std::vector<std::string> records = acceptedRecords();
    for (std::size_t i = 0; i < accepted; ++i) expected += records[i];
    std::optional<std::string> dat = directory_.read("SFMCONF.DAT");
    ASSERT_TRUE(dat.has_value());
    EXPECT_EQ(dat->size(), expected.size());
    EXPECT_TRUE(*dat == expected);
    std::optional<std::string> backup = directory_.read("SFMCONF.TLV");
    if (backup) {
      EXPECT_TRUE(*backup == records_);
    }
    // A signal ends the run where it stands: a configuration file it was writing is only a
    // temporary, which the next start removes.
    for (const std::string& name : directory_.names()) {
      bool newCnf = name.starts_with(".quillset-tmp-") && name.ends_with("-RIVULET.cnf");
      EXPECT_FALSE(name.starts_with(".quillset-tmp-") && !newCnf) << "left behind: " << name;
      EXPECT_FALSE(name.starts_with("core")) << "left behind: " << name;
    }
  }

  TemporaryBbs directory_;
  std::string records_;
  std::unique_ptr<ReadGate> gate_;
  std::unique_ptr<TerminalSession> session_;
  pid_t jobPid_ = -1;
};

// ---- The ending signals ---------------------------------------------------------------

struct EndingCase {
  Moment moment;
  int signal;
  friend void PrintTo(const EndingCase& c, std::ostream* out) {
    *out << c.moment.name << " " << sigabbrev_np(c.signal);
  }
};

class EndingSignal : public TerminalFixture, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingSignal, RestoresTheTerminalAndKeepsTheFilesWhole) {
  const EndingCase& c = GetParam();
  start(c.moment);
  if (HasFatalFailure()) return;
  session_->signal(c.signal);
  std::optional<ExitStatus> status = session_->waitForExit();
  ASSERT_TRUE(status.has_value()) << "still running\n" << session_->describe();
  // A hangup sent by kill leaves a terminal that still shows what it gets: it is given back
  // whole too.
  EXPECT_EQ(*status, killedBy(c.signal));
  // The shell's "Terminated" goes on the cursor's row: below every row the screen showed.
  for (int row = session_->cursorRow(); row <= session_->rows(); ++row)
    EXPECT_EQ(session_->rowText(row), "") << "row " << row << "\n" << session_->describe();
  EXPECT_TRUE(leftTerminalSane(*session_));
  expectFilesWhole(c.moment.accepted);
}

std::vector<EndingCase> endingCases() {
  std::vector<EndingCase> cases;
  for (const Moment& moment : moments) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) cases.push_back({moment, signal});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Wait, EndingSignal, ::testing::ValuesIn(endingCases()),
                         [](const auto& info) {
                           return std::string(info.param.moment.name) + "_" +
                                  sigabbrev_np(info.param.signal);
                         });

// ---- Stop and continue, resize ----------------------------------------------------------

struct RepaintCase {
  const char* name;
  Moment moment;
  bool stop;  // SIGTSTP then SIGCONT; else SIGWINCH
  friend void PrintTo(const RepaintCase& c, std::ostream* out) { *out << c.name; }
};

class Repaint : public TerminalFixture, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(Repaint, PaintsTheScreenAsItWasAndGoesOn) {
  const RepaintCase& c = GetParam();
  start(c.moment, c.stop);
  if (HasFatalFailure()) return;
  // The screen as it stands once the program waits for the next key.
  ASSERT_TRUE(session_->waitUntilKeysTaken()) << session_->describe();
  const int firstRow = c.moment.keys.empty() ? 4 : 1;  // where the shell left the cursor
  const std::string before = screenText(*session_, firstRow);

  if (c.stop) {
    ::kill(jobPid_, SIGTSTP);
    ASSERT_TRUE(session_->waitFor([&] { return stopped(jobPid_); })) << "never stopped\n"
                                                                     << session_->describe();
    // Stopped, it has written all it will: the stop's farewell is shown before the wipe.
    session_->pump(std::chrono::milliseconds(0));
    // While it is stopped the shell has the terminal, with its own settings.
    EXPECT_TRUE(sameTerminalSettings(session_->shellSettings(), session_->terminalSettings()));
  }
  // The shell (or the resize) leaves the screen wiped, the cursor at the top. The program's
  // lines are painted again in the window they had: before the screen is first cleared the
  // cursor's row would put the window's top above the terminal's, and it never goes there.
  session_->shellWrites("\x1b[H\x1b[2J");
  ::kill(jobPid_, c.stop ? SIGCONT : SIGWINCH);
  const int shownFrom = firstRow;
  const int rows = session_->rows() - firstRow + 1;
  ASSERT_TRUE(session_->waitFor([&] { return screenText(*session_, shownFrom, rows) == before; }))
      << "expected again:\n"
      << before << "shown:\n"
      << session_->describe();

  // The run goes on to its end as if nothing had happened.
  session_->send(c.moment.rest);
  ASSERT_TRUE(session_->waitForExit(std::chrono::seconds(20)).has_value()) << session_->describe();
  EXPECT_TRUE(anyRowShows(*session_, "Contact Lantern BBS for any questions/comments"))
      << session_->describe();
  EXPECT_TRUE(leftTerminalSane(*session_));
  expectFilesWhole(3);
}

const RepaintCase repaintCases[] = {
    {"stop_at_line_input", moments[0], true},   {"resize_at_line_input", moments[0], false},
    {"stop_at_yes_no", moments[1], true},       {"resize_at_yes_no", moments[1], false},
    {"stop_at_cnf_question", moments[2], true}, {"resize_at_cnf_question", moments[2], false},
};

INSTANTIATE_TEST_SUITE_P(Signal, Repaint, ::testing::ValuesIn(repaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Hostile text in a terminal -----------------------------------------------------------

TEST(TerminalHostileText, NoControlByteOfTheFileReachesTheTerminal) {
  TemporaryBbs directory;
  // Sequences that would clear the screen, switch screens, set the title, ring, move the
  // cursor, and an 8-bit CSI: each must arrive as glyphs only.
  const std::string hostile =
      "A\x1b[2J\x1b[?1049hB\x1b]2;pwned\x07"
      "Cq\x08"
      "Dq\x0c"
      "Eq\x9b"
      "31mF\xc3(\xff";
  directory.write("SFMCONF.DAT", "");
  directory.write("HOSTILE", hubList("HOST\x1b[5n", "TAG", {{"1", hostile, "1", "T"}}));
  TerminalSession session(directory);
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  const std::size_t before = session.output().size();
  session.send("HOSTILE\r");
  ASSERT_TRUE(session.waitFor([&] { return anyRowShows(session, "? (y/n)"); }))
      << session.describe();
  const std::string written = session.output().substr(before);
  for (const char* fragment : {"\x1b[2J", "\x1b[?1049h", "\x1b]2;pwned", "pwned\x07",
                               "\x07"
                               "Cq",
                               "\x08"
                               "Dq",
                               "\x0c"
                               "Eq",
                               "\x9b", "\x1b[5n"}) {
    EXPECT_EQ(written.find(fragment), std::string::npos)
        << "reached the terminal: " << ::testing::PrintToString(std::string(fragment));
  }
  // Bytes above 127 arrive as the UTF-8 of their glyphs, never raw.
  EXPECT_TRUE(validUtf8(written));
  // The bytes show as their code page 437 glyphs, one cell each.
  EXPECT_TRUE(anyRowShows(session, hostile)) << session.describe();
  session.send("nN");
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_TRUE(leftTerminalSane(session));
}

}  // namespace
}  // namespace quillset::test
