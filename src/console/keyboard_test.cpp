/*
 * Runs Keyboard on a TextScreen with a ScriptedKeySource, so an answer is judged both by the value
 * returned and by what the rows and the print position show afterwards. KeyboardFixture ties the
 * three objects together on a cleared screen, and NumberQuestion runs a table of answers through
 * it. Tests queue their keys first and read them afterwards. The polling tests also depend on
 * bursts: the keys of a burst count as waiting only once a wait has taken its first key.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "case_name.h"
#include "console/input_ends.h"
#include "console/scripted_key_source.h"
#include "failure/run_failure.h"

namespace quillset {
namespace {

// On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole text is
// erased and the result is empty.
std::string trimmedRow(const TextScreen& screen, int row) {
  std::string text = screen.rowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class KeyboardFixture : public testing::Test {
 protected:
  void SetUp() override { screen.clearScreen(); }

  TextScreen screen;
  test::ScriptedKeySource keys;
  // Keeps references to the two members above, so it is declared after them and destroyed before
  // them.
  Keyboard keyboard{screen, keys};
};

TEST_F(KeyboardFixture, ReadLineShowsThePromptAsGivenAndReturnsTheTextUnchanged) {
  screen.moveCursor(3, 75);
  // The ten characters of the prompt fill columns 75 to 80 and then 1 to 4 of row 4, so the echo
  // starts in column 5. The outer blanks and the comma must come back untouched.
  keys.type("  a, \"b\"  \r");
  EXPECT_EQ(keyboard.readLine("Hub name: "), "  a, \"b\"  ");
  // The prompt is not moved to a new row: it continues on row 4, and so does the echo.
  EXPECT_EQ(trimmedRow(screen, 3), std::string(74, ' ') + "Hub na");
  EXPECT_EQ(trimmedRow(screen, 4), "me:   a, \"b\"");
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(KeyboardFixture, KeysTypedAheadStayForTheNextInput) {
  // The hex escape ends at 'g', which is no hex digit, so this is Enter followed by "gh". The
  // third line gets its Enter only from the next call.
  keys.type("abc\rdef\x0dgh");
  keys.type("\r");
  EXPECT_EQ(keyboard.readLine(""), "abc");
  EXPECT_EQ(keyboard.readLine("> "), "def");
  EXPECT_EQ(keyboard.readLine(""), "gh");
  EXPECT_EQ(trimmedRow(screen, 1), "abc");
  EXPECT_EQ(trimmedRow(screen, 2), "> def");
  EXPECT_EQ(trimmedRow(screen, 3), "gh");
}

TEST_F(KeyboardFixture, InputRunningOutInAnInputIsReadPastEnd) {
  struct RunOut {
    std::string typed;
    bool number;  // the input that runs out: readNumber, else readLine
  };
  // Both inputs are tried with no key at all and with an answer begun but never ended by Enter.
  const std::vector<RunOut> cases = {{"", false}, {"abc", false}, {"", true}, {"12", true}};
  for (const RunOut& c : cases) {
    test::ScriptedKeySource source;
    if (!c.typed.empty()) source.type(c.typed);
    // Each case needs its own source, since the one before it has been used up; the screen is
    // shared.
    Keyboard reader(screen, source);
    try {
      if (c.number) {
        reader.readNumber("N");
      } else {
        reader.readLine("");
      }
      // Reached only when the read returned normally; an exception of another type leaves the loop
      // and fails the test.
      ADD_FAILURE() << "no failure after \"" << c.typed << '"';
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.message(), "Input past end");
    }
  }
}

TEST_F(KeyboardFixture, CtrlCInALineIsTheBreakKey) {
  // The Enter behind the Ctrl+C would end the line normally if code 3 were taken as text or
  // ignored, and then nothing would be thrown.
  keys.type("ab\x03\r");
  EXPECT_THROW(keyboard.readLine("? "), BreakKey);
}

struct NumberScreen {
  std::string answer;
  std::int32_t value;             // what readNumber returns (7 after a refused answer)
  std::vector<std::string> rows;  // rows 5 on, trailing blanks removed
};

// GoogleTest finds this by its name and shows the answer in place of the raw bytes of the struct.
void PrintTo(const NumberScreen& c, std::ostream* os) {
  *os << '"' << c.answer << '"';
}

class NumberQuestion : public KeyboardFixture, public testing::WithParamInterface<NumberScreen> {};

// A refused answer is followed by a second answer, 7, which must then be what is returned.
TEST_P(NumberQuestion, AcceptsOrAsksAgain) {
  const NumberScreen& c = GetParam();
  screen.moveCursor(5, 1);
  keys.type(c.answer + "\r");
  // Typed for every case; an accepted answer leaves it unread, which the last check relies on.
  keys.type("7\r");
  EXPECT_EQ(keyboard.readNumber("Conference Security"), c.value);
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(trimmedRow(screen, 5 + static_cast<int>(i)), c.rows[i]) << "row " << 5 + i;
  }
  // The last entry of rows is the empty row the print position ends on: "200" lists two rows,
  // giving 5 + 2 - 1 = 6, and "abc" lists five, giving 9.
  EXPECT_EQ(screen.row(), 5 + static_cast<int>(c.rows.size()) - 1);
  EXPECT_EQ(screen.column(), 1);
  // A value of 7 stands for "was refused", so an accepted answer in the table must not itself give
  // 7.
  EXPECT_EQ(keys.exhausted(), c.value == 7);
}

const std::string prompt = "Conference Security? ";
const std::string redo = "Redo from start";

// Blanks inside and around a number are ignored, and an empty answer counts as 0. Halves go to the
// even neighbour: 12.5 gives 12, 13.5 gives 14. A number just outside the 32-bit range prints
// "Overflow" before the redo line, while malformed text prints the redo line alone.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, NumberQuestion,
    testing::Values(
        NumberScreen{"200", 200, {prompt + "200", ""}},
        NumberScreen{"  12  ", 12, {prompt + "  12", ""}},
        NumberScreen{"2 00", 200, {prompt + "2 00", ""}},
        NumberScreen{"", 0, {"Conference Security?", ""}},
        NumberScreen{"12.5", 12, {prompt + "12.5", ""}},
        NumberScreen{"13.5", 14, {prompt + "13.5", ""}},
        NumberScreen{"1E2", 100, {prompt + "1E2", ""}}, NumberScreen{"-7", -7, {prompt + "-7", ""}},
        NumberScreen{"300", 300, {prompt + "300", ""}},
        NumberScreen{"2147483647", 2147483647, {prompt + "2147483647", ""}},
        NumberScreen{"-2147483648", INT32_MIN, {prompt + "-2147483648", ""}},
        NumberScreen{"abc", 7, {prompt + "abc", "", redo, prompt + "7", ""}},
        NumberScreen{"12x", 7, {prompt + "12x", "", redo, prompt + "7", ""}},
        NumberScreen{"12,13", 7, {prompt + "12,13", "", redo, prompt + "7", ""}},
        NumberScreen{
            "2147483648", 7, {prompt + "2147483648", "", "Overflow", redo, prompt + "7", ""}},
        NumberScreen{
            "-2147483649", 7, {prompt + "-2147483649", "", "Overflow", redo, prompt + "7", ""}},
        NumberScreen{
            "12345678901", 7, {prompt + "12345678901", "", "Overflow", redo, prompt + "7", ""}}),
    [](const auto& info) { return test::typedName(info.param.answer); });

TEST_F(KeyboardFixture, PollKeyGivesKeysInOrderThenNothingThenEnds) {
  // The wait takes the burst's first key; the rest of it is then waiting, typed ahead.
  keys.burst({characterKey('a'), characterKey('y'), characterKey('Y'), characterKey(13),
              extendedKey(59), extendedKey(72)});
  // Not part of the burst, so polling gives the empty key until the second waitKey asks for it.
  keys.press(characterKey('z'));
  EXPECT_EQ(keyboard.pollKey(), "");
  EXPECT_EQ(keyboard.waitKey(), "a");
  const std::vector<Key> expected = {"y", "Y", "\r", Key{'\0', 59}, Key{'\0', 72}, ""};
  for (const Key& key : expected) EXPECT_EQ(keyboard.pollKey(), key);
  EXPECT_EQ(keyboard.waitKey(), "z");
  EXPECT_THROW(keyboard.pollKey(), KeyPollInputEnded);
  EXPECT_THROW(keyboard.waitKey(), KeyPollInputEnded);
}

// Counts the calls, and refuses to be polled without end.
class CountingSource : public test::ScriptedKeySource {
 public:
  std::optional<Key> nextKey() override {
    // Turns a waitKey that loops on polling into a failed test instead of one that hangs.
    if (++polls > 100) throw std::logic_error("polled without end");
    return test::ScriptedKeySource::nextKey();
  }
  Key awaitKey() override {
    ++waits;
    return test::ScriptedKeySource::awaitKey();
  }
  int polls = 0;
  int waits = 0;
};

TEST(KeyWait, BlocksInsteadOfSpinningAndPassesOverKeysWithoutACode) {
  TextScreen screen;
  CountingSource source;
  source.press(extendedKey(1));
  source.burst({extendedKey(200), characterKey('y')});
  Keyboard keyboard(screen, source);
  EXPECT_EQ(keyboard.waitKey(), "y");
  // One blocking call for each key: codes 1 and 200 are taken and passed over, then 'y' is
  // returned.
  EXPECT_EQ(source.waits, 3);
  EXPECT_LE(source.polls, 1);
  EXPECT_FALSE(screen.cursorVisible());
}

// The extended codes of the PC keyboard that a poll reports, written out from its table.
TEST(KeyPoll, ReportsExactlyTheExtendedKeysOfThePcKeyboard) {
  // Codes left out, such as 0, 1, 74 and 76, are expected to come back as the empty key.
  std::set<int> reported = {3, 15, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 132, 133, 134};
  auto addRange = [&](int first, int last) {
    for (int code = first; code <= last; ++code) reported.insert(code);
  };
  addRange(16, 25);
  addRange(30, 38);
  addRange(44, 50);
  addRange(59, 68);
  addRange(84, 113);
  addRange(114, 119);
  addRange(120, 131);
  addRange(135, 140);

  TextScreen screen;
  test::ScriptedKeySource source;
  // The leading 'a' is there for waitKey to take, which leaves the 256 extended keys waiting for
  // the polls.
  std::vector<Key> all = {characterKey('a')};
  for (int code = 0; code < 256; ++code)
    all.push_back(extendedKey(static_cast<std::uint8_t>(code)));
  source.burst(all);
  Keyboard keyboard(screen, source);
  ASSERT_EQ(keyboard.waitKey(), "a");
  for (int code = 0; code < 256; ++code) {
    // A code without a report still uses up exactly one poll, so the loop stays in step with the
    // burst.
    Key expected = reported.count(code) != 0 ? extendedKey(static_cast<std::uint8_t>(code)) : Key{};
    EXPECT_EQ(keyboard.pollKey(), expected) << code;
  }
}

}  // namespace
}  // namespace quillset
