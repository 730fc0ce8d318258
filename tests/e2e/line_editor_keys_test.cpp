// The line editor driven by the sequences a terminal really sends. The returned text is
// seen through the run itself: it names the hub list file that gets used.
#include <gtest/gtest.h>

#include "cp437_oracle.h"
#include "key_encoder.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// Types a key script at the hub name question, presses Enter and learns what the editor returned
// from the screen that follows. Before the session starts, the test writes one hub list named
// after the expected text, so its offer comes up when the returned name finds that file and the
// error screen when it does not. A case that expects empty text writes no list and wants the error
// screen. Bells are counted over the whole session and checked last.
struct EditCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> keys;  // a key script; Enter follows
  std::string returned;           // empty: no file can match, the error screen follows
  // False demands no bell at all, true at least one; a case with empty returned text ends before
  // this is looked at.
  bool beeps = false;
  friend std::ostream& operator<<(std::ostream& out, const EditCase& c) { return out << c.name; }
};

class EditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditorKeys, ReturnTheEditedText) {
  const EditCase& edit = GetParam();
  TemporaryBbs directory;
  if (!edit.returned.empty())
    directory.write(edit.returned, hubList("HUB", "Hub", {{"1", "EDITED", "1", "E"}}));
  TerminalSession session(directory);
  KeyEncoder keys;
  const int echoColumn = static_cast<int>(hubPrompt.size()) + 1;
  // Row 4 is expected to read as the prompt short of its last character once the typed text is
  // gone.
  const std::string promptAlone = hubPrompt.substr(0, hubPrompt.size() - 1);
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();

  // Keys go out one by one so that the loop can stop after an Escape. Only the lone byte matches;
  // a longer sequence that merely begins with it does not.
  for (const auto& key : keys.script(edit.keys)) {
    session.press({key});
    if (key == "\x1b") {
      // Escape erased the line; only then can the next key not join it as an Alt key.
      ASSERT_TRUE(session.waitFor([&] { return session.rowText(4) == promptAlone; }))
          << session.describe();
    }
  }
  // The echo has to be read after the last key is taken and before Enter replaces the screen. It
  // serves only the failure message below.
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  // Counts the cells up to and including column 80: a 30-character prompt would give column 31 and
  // 50 cells.
  const std::string echo = session.text(4, echoColumn, 80 - echoColumn + 1);
  session.press(keys.script({"<Enter>"}));

  const std::string offered = offer("EDITED", 1);
  const std::string errorTitle = errorScreen()[0];
  // Waiting for either screen lets a wrong result fail at once with the echo in its message, not
  // by running out of time.
  ASSERT_TRUE(session.waitFor([&] {
    return session.showsText(1, 1, offered) || session.showsText(1, 1, errorTitle);
  })) << session.describe();
  if (edit.returned.empty()) {
    EXPECT_TRUE(session.showsText(1, 1, errorTitle)) << session.describe();
    return;
  }
  ASSERT_TRUE(session.showsText(1, 1, offered))
      << "no file named \"" << oracleUtf8FromCp437(edit.returned)
      << "\"; the echo before Enter was \"" << oracleUtf8FromCp437(echo) << "\"";
  if (edit.beeps) {
    EXPECT_GE(session.bells(), 1);
  } else {
    EXPECT_EQ(session.bells(), 0);
  }
}

// Typing overwrites unless <Ins> came first, and <Home> ends insert mode. In "one two", Ctrl-Left
// goes from the end to the t, so X gives "one Xwo" and Delete gives "one wo". Tab fills with
// blanks to the next multiple of eight: three letters get five. The CtrlA text is split into two
// literals because "\x01b" would be read as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    Sequences, EditorKeys,
    ::testing::Values(
        EditCase{"HomeThenOverwrite", {"ab", "<Home>", "X"}, "Xb"},
        EditCase{"InsertAfterHome", {"ab", "<Home>", "<Ins>", "X"}, "Xab"},
        EditCase{"HomeEndsInsertMode", {"ab", "<Ins>", "<Home>", "X"}, "Xb"},
        EditCase{"InsertedGroupShiftsTheRest", {"abc", "<Home>", "<Ins>", "XY"}, "XYabc"},
        EditCase{"RightAtTheEndAppendsABlank", {"ab", "<Right>"}, "ab "},
        EditCase{"BackspaceDeletesLeft", {"abc", "<BS>"}, "ab"},
        EditCase{"CtrlHIsBackspace", {"abc", "<C-h>"}, "ab"},
        EditCase{"BackspaceAtTheStartDeletesUnderTheCursor", {"ab", "<Home>", "<BS>"}, "b"},
        EditCase{"DeleteUnderTheCursor", {"abcd", "<Left>", "<Left>", "<Del>"}, "abd"},
        EditCase{"DeleteAtTheEndDoesNothing", {"abc", "<Del>"}, "abc"},
        EditCase{"TabInAnEmptyLine", {"<Tab>"}, std::string(8, ' ')},
        EditCase{"TabAfterThree", {"abc", "<Tab>"}, "abc" + std::string(5, ' ')},
        EditCase{"EnterInTheMiddleReturnsAll", {"abc", "<Left>", "<Left>"}, "abc"},
        EditCase{"EscapeErasesTheLine", {"abc", "<Esc>"}, ""},
        EditCase{"EscapeThenTyping", {"abc", "<Esc>", "de"}, "de"},
        EditCase{"EndAfterHome", {"ab", "<Home>", "<End>", "c"}, "abc"},
        EditCase{"CtrlLeftToTheWordBefore", {"one two", "<C-Left>", "X"}, "one Xwo"},
        EditCase{"CtrlRightToTheNextWord", {"one two", "<Home>", "<C-Right>", "X"}, "one Xwo"},
        EditCase{"CtrlRightStopsAtTheEnd", {"ab", "<Home>", "<C-Right>", "<C-Right>", "X"}, "abX"},
        EditCase{"CtrlEndCutsTheRest", {"abcd", "<Left>", "<Left>", "<C-End>"}, "ab"},
        EditCase{"CtrlKIsHome", {"ab", "<C-k>", "X"}, "Xb"},
        EditCase{"CtrlBracketIsLeft", {"abc", "<C-]>", "<C-]>", "X"}, "aXc"},
        EditCase{"CtrlAIsACharacter",
                 {"a", "<C-a>", "b"},
                 "a\x01"
                 "b"},
        EditCase{"TypedAccentBecomesCodePage437", {"caf", "<U+E9>"}, "caf\x82"},
        EditCase{"FunctionKeyDoesNothing", {"a", "<F1>", "<F12>", "b"}, "ab"},
        EditCase{"UpBeeps", {"a", "<Up>", "b"}, "ab", true},
        EditCase{"PageDownBeeps", {"a", "<PgDn>", "b"}, "ab", true},
        EditCase{"ShiftTabBeeps", {"a", "<S-Tab>", "b"}, "ab", true},
        EditCase{"AltLetterBeeps", {"a", "<A-x>", "b"}, "ab", true},
        EditCase{"ShiftF1Beeps", {"a", "<S-F1>", "b"}, "ab", true},
        EditCase{"TmuxHomeAndEnd", {"ab", "<tmux:Home>", "X", "<tmux:End>", "c"}, "Xbc"},
        EditCase{
            "TmuxDeleteAndCtrlLeft", {"one two", "<tmux:ctrl+Left>", "<tmux:Delete>"}, "one wo"},
        EditCase{"TmuxInsert", {"ab", "<tmux:Home>", "<tmux:Insert>", "X"}, "Xab"},
        EditCase{"TmuxFunctionKeyDoesNothing", {"a", "<tmux:F5>", "b"}, "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
