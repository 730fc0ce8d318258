#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/input_ends.h"
#include "console/key.h"
#include "console/scripted_key_source.h"

namespace quillset {
namespace {

// Keys written as text. A plain character is one key; <Name> is a named key, <^X> the control
// character of letter X, <#n> the one-byte key n, <x:n> the extended key n. Every key is a
// burst of its own (typed at normal speed) except inside [...], which is one burst (a paste).
std::vector<std::vector<Key>> parseKeys(const std::string& notation) {
  static const std::map<std::string, Key> named = {
      {"Enter", characterKey(13)},
      {"BS", characterKey(8)},
      {"Tab", characterKey(9)},
      {"Esc", characterKey(27)},
      {"Home", extendedKey(scan::home)},
      {"End", extendedKey(scan::end)},
      {"Left", extendedKey(scan::left)},
      {"Right", extendedKey(scan::right)},
      {"Ins", extendedKey(scan::insert)},
      {"Del", extendedKey(scan::del)},
      {"CtrlLeft", extendedKey(scan::ctrlLeft)},
      {"CtrlRight", extendedKey(scan::ctrlRight)},
      {"CtrlEnd", extendedKey(scan::ctrlEnd)},
      {"F1", extendedKey(scan::f1)},
  };
  std::vector<std::vector<Key>> bursts;
  bool inBurst = false;
  for (std::size_t i = 0; i < notation.size(); ++i) {
    char c = notation[i];
    if (c == '[' || c == ']') {
      inBurst = c == '[';
      if (inBurst) bursts.emplace_back();
      continue;
    }
    Key key = characterKey(static_cast<std::uint8_t>(c));
    if (c == '<') {
      std::size_t close = notation.find('>', i);
      std::string name = notation.substr(i + 1, close - i - 1);
      i = close;
      if (name[0] == '^') {
        key = characterKey(static_cast<std::uint8_t>(name[1] - '@'));
      } else if (name[0] == '#') {
        key = characterKey(static_cast<std::uint8_t>(std::stoi(name.substr(1))));
      } else if (name.rfind("x:", 0) == 0) {
        key = extendedKey(static_cast<std::uint8_t>(std::stoi(name.substr(2))));
      } else {
        key = named.at(name);
      }
    }
    if (!inBurst) bursts.emplace_back();
    bursts.back().push_back(key);
  }
  return bursts;
}

test::ScriptedKeySource scriptOf(const std::string& notation) {
  test::ScriptedKeySource source;
  for (const auto& burst : parseKeys(notation)) source.burst(burst);
  return source;
}

class EditorFixture : public testing::Test {
 protected:
  void SetUp() override { screen.clearScreen(); }

  std::string edit(const std::string& notation) {
    test::ScriptedKeySource source = scriptOf(notation);
    LineEditor editor(screen, source);
    std::string text = editor.run();
    EXPECT_TRUE(source.exhausted()) << "keys left after Enter in " << notation;
    return text;
  }

  TextScreen screen;
};

struct EditCase {
  const char* name;
  std::string keys;
  std::string text;
  std::size_t cursor;
  bool insert;
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.keys;
}

class EditingKeys : public EditorFixture, public testing::WithParamInterface<EditCase> {};

// Each sequence is run twice: ended by Enter, which must return the text, and ended by F1
// (which changes nothing) with the input then running out, to look at the editor's state.
TEST_P(EditingKeys, GiveTextCursorAndMode) {
  const EditCase& c = GetParam();
  EXPECT_EQ(edit(c.keys + "<Enter>"), c.text);

  TextScreen otherScreen;
  test::ScriptedKeySource source = scriptOf(c.keys + "<F1>");
  LineEditor editor(otherScreen, source);
  EXPECT_THROW(editor.run(), KeySourceExhausted);
  EXPECT_EQ(editor.text(), c.text);
  EXPECT_EQ(editor.cursor(), c.cursor);
  EXPECT_EQ(editor.insertMode(), c.insert);
  EXPECT_EQ(otherScreen.bellCount(), 0u);
  EXPECT_FALSE(otherScreen.cursorVisible());
}

const std::string words = "foo, bar9 baz";

INSTANTIATE_TEST_SUITE_P(
    LineEditor, EditingKeys,
    testing::Values(
        EditCase{"EmptyLine", "", "", 0, false},
        EditCase{"OverwriteAtHome", "ab<Home>X", "Xb", 1, false},
        EditCase{"InsertAtHome", "ab<Home><Ins>X", "Xab", 1, true},
        EditCase{"HomeEndsInsert", "ab<Ins><Home>X", "Xb", 1, false},
        EditCase{"InsertTwiceIsOverwrite", "abc<Home><Ins><Ins>X", "Xbc", 1, false},
        EditCase{"InsertKeptWhileTyping", "abc<Left><Ins>XY", "abXYc", 4, true},
        EditCase{"LeftEndsInsert", "abc<Ins><Left>X", "abX", 3, false},
        EditCase{"RightAtEndAppendsBlank", "ab<Right>", "ab ", 3, false},
        EditCase{"RightInsideMoves", "ab<Home><Right>", "ab", 1, false},
        EditCase{"RightEndsInsert", "ab<Home><Ins><Right>X", "aX", 2, false},
        EditCase{"LeftAtStartStays", "<Left><Left>a", "a", 1, false},
        EditCase{"EndMoves", "abc<Home><End>d", "abcd", 4, false},
        EditCase{"BackspaceDeletesLeft", "abc<Left><BS>", "ac", 1, false},
        EditCase{"BackspaceAtStartDeletesUnder", "ab<Home><BS>", "b", 0, false},
        EditCase{"BackspaceOnEmpty", "<BS>", "", 0, false},
        EditCase{"BackspaceKeepsInsert", "abc<Ins><BS>X", "abX", 3, true},
        EditCase{"DeleteUnder", "abc<Home><Del>", "bc", 0, false},
        EditCase{"DeleteAtEndDoesNothing", "abc<Del>", "abc", 3, false},
        EditCase{"CtrlEndCutsRest", "abcdef<Home><Right><Right><CtrlEnd>", "ab", 2, false},
        EditCase{"EscapeErases", "abc<Esc>", "", 0, false},
        EditCase{"EscapeThenTyping", "abc<Ins><Esc>xy", "xy", 2, false},
        EditCase{"EnterInTheMiddle", "abc<Left><Left>", "abc", 1, false},
        EditCase{"TabInEmpty", "<Tab>", std::string(8, ' '), 8, false},
        EditCase{"TabAfterThree", "abc<Tab>", "abc     ", 8, false},
        EditCase{"TabCountsFromText", "abcdefghi<Tab>", "abcdefghi       ", 16, false},
        EditCase{"TabOverwrites", "abcdefghij<Home><Tab>", "        ij", 8, false},
        EditCase{"TabInsertsKeepingMode", "ab<Home><Ins><Tab>", "        ab", 8, true},
        EditCase{"OverwriteGroupRunsPastEnd", "abc<Left><Left>[XYZ]", "aXYZ", 4, false},
        EditCase{"InsertGroup", "abc<Left><Ins>[XYZ]", "abXYZc", 5, true},
        EditCase{"GroupPutBeforeEditingKey", "[abc<Home>X]", "Xbc", 1, false},
        EditCase{"WordRightOnce", words + "<Home><CtrlRight>", words, 5, false},
        EditCase{"WordRightTwice", words + "<Home><CtrlRight><CtrlRight>", words, 10, false},
        EditCase{"WordRightStopsAtEnd",
                 words + "<Home><CtrlRight><CtrlRight><CtrlRight><CtrlRight>", words, 13, false},
        EditCase{"WordLeftOnce", words + "<CtrlLeft>", words, 10, false},
        EditCase{"WordLeftFromInsideWord", words + "<Left><CtrlLeft>", words, 10, false},
        EditCase{"WordLeftThrice", words + "<CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft>", words, 0,
                 false},
        EditCase{"WordLeftOverSeparators", "ab  <CtrlLeft>", "ab  ", 0, false},
        EditCase{"WordRightOverSeparators", "  ab<Home><CtrlRight>", "  ab", 2, false},
        EditCase{"WordMoveEndsInsert", "ab<Ins><CtrlLeft>X", "Xb", 1, false},
        // the control-key equivalents
        EditCase{"CtrlKIsHome", "ab<^K>X", "Xb", 1, false},
        EditCase{"CtrlRIsInsert", "ab<^K><^R>X", "Xab", 1, true},
        EditCase{"CtrlBackslashIsRight", "ab<#28>", "ab ", 3, false},
        EditCase{"CtrlBracketIsLeft", "ab<#29>X", "aX", 2, false},
        EditCase{"CtrlNIsEnd", "ab<^K><^N>c", "abc", 3, false},
        EditCase{"CtrlBIsWordLeft", words + "<^B><^B>", words, 5, false},
        EditCase{"CtrlFIsWordRight", words + "<^K><^F>", words, 5, false},
        EditCase{"CtrlEIsCtrlEnd", "abcdef<Left><Left><^E>", "abcd", 4, false},
        EditCase{"CtrlUIsEscape", "abc<^U>", "", 0, false},
        EditCase{"CtrlIIsTab", "abc<^I>", "abc     ", 8, false},
        EditCase{"CtrlHIsBackspace", "abc<^H>", "ab", 2, false},
        EditCase{"CtrlJOnlyEndsInsert", "ab<^K><Ins><^J>X", "Xb", 1, false},
        EditCase{"CtrlTChangesNothing", "ab<^K><Ins><^T>X", "Xab", 1, true},
        EditCase{"LoneNulAndLineFeedDoNothing", "a<#0>b<#10>c", "abc", 3, false},
        EditCase{"ControlCharactersAreText",
                 "<#1><#4><#15><#16><#17><#19><#22><#23><#24><#25><#26><#127><#128><#255>",
                 "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f\x80\xff", 14, false}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Keys that only beep, and keys that do nothing at all: neither touches text, cursor or mode.
TEST_F(EditorFixture, BeepKeysAndSilentKeysChangeNothing) {
  struct QuietKey {
    std::string key;
    unsigned beeps;
  };
  const std::vector<QuietKey> keys = {
      {"<x:72>", 1},  {"<x:80>", 1},  {"<x:73>", 1},  {"<x:81>", 1},  {"<x:119>", 1},
      {"<x:132>", 1}, {"<x:118>", 1}, {"<x:114>", 1}, {"<x:15>", 1},  {"<x:3>", 1},
      {"<#7>", 1},    {"<#12>", 1},   {"<#30>", 1},   {"<#31>", 1},   {"<x:16>", 1},
      {"<x:25>", 1},  {"<x:30>", 1},  {"<x:38>", 1},  {"<x:44>", 1},  {"<x:50>", 1},
      {"<x:120>", 1}, {"<x:131>", 1}, {"<x:84>", 1},  {"<x:113>", 1}, {"<x:135>", 1},
      {"<x:140>", 1}, {"<F1>", 0},    {"<x:68>", 0},  {"<x:133>", 0}, {"<x:134>", 0},
      {"<^T>", 0},    {"<x:1>", 0},   {"<x:74>", 0},  {"<x:200>", 0}, {"<x:0>", 0},
  };
  for (const QuietKey& k : keys) {
    TextScreen fresh;
    test::ScriptedKeySource source = scriptOf("ab<Left><Ins>" + k.key + "<F1>");
    LineEditor editor(fresh, source);
    EXPECT_THROW(editor.run(), KeySourceExhausted);
    EXPECT_EQ(editor.text(), "ab") << k.key;
    EXPECT_EQ(editor.cursor(), 1u) << k.key;
    EXPECT_TRUE(editor.insertMode()) << k.key;
    EXPECT_EQ(fresh.bellCount(), k.beeps) << k.key;
  }
}

// With 255 characters in the text, what still works and what is refused with a beep.
TEST_F(EditorFixture, FullTextRefusesGrowthOnly) {
  const std::string full(255, 'a');
  struct AtLimit {
    std::string keys;
    std::string text;
    unsigned beeps;
  };
  const std::vector<AtLimit> cases = {
      {"b", full, 1},
      {"<Right>", full, 1},
      {"<Tab>", full, 1},
      {"<Home><Ins>b", full, 1},
      {"<Left>[xy]", full, 1},
      {"<BS>c", std::string(254, 'a') + "c", 0},
      {"<Home>Z", "Z" + std::string(254, 'a'), 0},
      {"<Left><Left>[xy]", std::string(253, 'a') + "xy", 0},
      {"b<Home><Del>", std::string(254, 'a'), 1},
  };
  for (const AtLimit& c : cases) {
    TextScreen fresh;
    test::ScriptedKeySource source = scriptOf(full + c.keys + "<Enter>");
    LineEditor editor(fresh, source);
    EXPECT_EQ(editor.run(), c.text) << c.keys;
    EXPECT_EQ(fresh.bellCount(), c.beeps) << c.keys;
  }
}

// A paste arrives as one burst and goes in as groups of 16; the group that would pass 255 is
// refused whole, and the rest of the paste forms a group of its own.
TEST_F(EditorFixture, PasteGoesInAsGroupsOfSixteen) {
  std::string paste;
  for (int i = 0; i < 260; ++i) paste += static_cast<char>('A' + i % 26);
  EXPECT_EQ(edit("[" + paste + "]<Enter>"), paste.substr(0, 240) + paste.substr(256));
  EXPECT_EQ(screen.bellCount(), 1u);
}

TEST_F(EditorFixture, LimitRefusesAGroupWholeButSingleKeysOneByOne) {
  struct Typing {
    std::string keys;
    std::size_t length;
    unsigned beeps;
  };
  const std::string start(250, 'a');
  const std::vector<Typing> cases = {
      {start + "[bbbbbbbbbb]", 250, 1},
      {start + "bbbbbbbbbb", 255, 5},
      {start + "[bbbbb]", 255, 0},
      {start + "[bbbbbb]", 250, 1},
      // a key that does nothing visible still closes the group before it
      {start + "[bbb<F1>bbb]", 253, 1},
      {start + "[bbb<x:72>bbb]", 253, 2},
  };
  for (const Typing& c : cases) {
    TextScreen fresh;
    test::ScriptedKeySource source = scriptOf(c.keys + "<Enter>");
    EXPECT_EQ(LineEditor(fresh, source).run().size(), c.length);
    EXPECT_EQ(fresh.bellCount(), c.beeps);
  }
}

// The echo wraps from row 5 onto row 6; where the print position goes after Enter depends on
// the row the cursor stood on.
TEST_F(EditorFixture, EnterLeavesTheRowBelowTheCursor) {
  struct Ending {
    std::string keys;
    int row;
  };
  const std::vector<Ending> cases = {
      {"abcdefghij", 7},          // cursor at the end, on row 6
      {"abcdefghij<Home>", 6},    // cursor back on row 5: the next row is the echo's second
      {"abcdefghij<Left>", 7},    // on the 'j' of row 6
      {"abcde", 6},               // ends in column 80: the row is left once, not twice
      {"abcdef<Left><Left>", 6},  // on the 'e' in column 80
      {"", 6},
  };
  for (const Ending& c : cases) {
    screen.clearScreen();
    screen.moveCursor(5, 70);
    printFlowing(screen, "Name: ");
    edit(c.keys + "<Enter>");
    EXPECT_EQ(screen.row(), c.row) << c.keys;
    EXPECT_EQ(screen.column(), 1) << c.keys;
  }
  screen.clearScreen();
  screen.moveCursor(5, 70);
  printFlowing(screen, "Name: ");
  edit("abcdefghij<Enter>");
  EXPECT_EQ(screen.rowText(5).substr(69), "Name: abcde");
  EXPECT_EQ(screen.rowText(6).substr(0, 6), "fghij ");
}

// Every deletion writes blanks over the positions that no longer hold text, and nothing past
// them: the dots show cells the echo never touched.
TEST_F(EditorFixture, DeletionsBlankTheOldPositions) {
  struct Cells {
    std::string keys;
    std::string row10;  // columns 76-80
    std::string row11;  // columns 1-10
  };
  const std::vector<Cells> cases = {
      {"abcdefgh", "abcde", "fgh......."},
      {"abcdefgh<Home><Del>", "bcdef", "gh ......."},
      {"abcdefgh<Left><Left><Left><CtrlEnd>", "abcde", "   ......."},
      {"abcdefgh<Esc>", "     ", "   ......."},
      {"abcdefgh<Esc>xy", "xy   ", "   ......."},
      {"abc<Home><BS>", "bc ..", ".........."},
      {"abcdefgh<Home><Ins>XY", "XYabc", "defgh....."},
      {"abcdefgh<Left><BS><BS>", "abcde", "h  ......."},
  };
  for (const Cells& c : cases) {
    screen.clearScreen();
    screen.moveCursor(10, 1);
    printFlowing(screen, std::string(160, '.'));
    screen.moveCursor(10, 76);
    edit(c.keys + "<Enter>");
    EXPECT_EQ(screen.rowText(10).substr(75), c.row10) << c.keys;
    EXPECT_EQ(screen.rowText(11).substr(0, 10), c.row11) << c.keys;
  }
}

TEST_F(EditorFixture, EchoScrollsAtTheBottomAndKeepsTrackOfItsRows) {
  std::string digits;
  for (int i = 0; i < 100; ++i) digits += static_cast<char>('0' + i % 10);
  screen.moveCursor(24, 1);
  printFlowing(screen, "? ");
  // The X overwrites the first digit, which now stands on row 23; Enter with the cursor on
  // row 23 goes to row 24 without scrolling again.
  edit(digits + "<Home>X<Enter>");
  EXPECT_EQ(screen.scrollCount(), 1u);
  EXPECT_EQ(screen.rowText(23), "? X" + digits.substr(1, 77));
  EXPECT_EQ(screen.rowText(24), digits.substr(78) + std::string(58, ' '));
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);

  TextScreen bottom(24, 1);
  bottom.clearScreen();
  bottom.moveCursor(24, 1);
  printFlowing(bottom, "? ");
  test::ScriptedKeySource source = scriptOf(digits + "<Enter>");
  LineEditor(bottom, source).run();
  EXPECT_EQ(bottom.scrollCount(), 2u);  // one for the echo, one for Enter on row 24
  EXPECT_EQ(bottom.rowText(23), digits.substr(78) + std::string(58, ' '));
  EXPECT_EQ(bottom.rowText(24), std::string(80, ' '));
  EXPECT_EQ(bottom.row(), 24);
}

// A prompt that fills row 24 to column 80 leaves the print position in column 81: the echo
// starts by scrolling, and after everything typed is deleted Enter goes to the row below the
// prompt, with the prompt's last cell as it was.
TEST_F(EditorFixture, EchoStartingAfterColumnEighty) {
  const std::uint8_t promptColour = TextScreen::attributeFor(14, 1);
  screen.moveCursor(24, 1);
  screen.setColour(14, 1);
  printFlowing(screen, std::string(79, '-') + ">");
  screen.setColour(7, 0);
  edit("ab<BS><BS><Enter>");
  EXPECT_EQ(screen.scrollCount(), 1u);
  EXPECT_EQ(screen.cell(23, 80), (Cell{'>', promptColour}));
  EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.attribute(), TextScreen::attributeFor(7, 0));

  screen.clearScreen();
  screen.moveCursor(10, 1);
  printFlowing(screen, std::string(80, '-'));
  edit("<Enter>");
  EXPECT_EQ(screen.row(), 11);
  EXPECT_EQ(screen.column(), 1);
}

// Records what the screen shows each time the editor asks for a key.
class WatchingSource : public test::ScriptedKeySource {
 public:
  struct Look {
    bool visible;
    CursorShape shape;
    int row;
    int column;
  };
  WatchingSource(const TextScreen& screen, const std::string& notation) : screen_(screen) {
    for (const auto& burst : parseKeys(notation)) this->burst(burst);
  }
  std::optional<Key> nextKey() override {
    hiddenWhileWorking = hiddenWhileWorking && !screen_.cursorVisible();
    return test::ScriptedKeySource::nextKey();
  }
  Key awaitKey() override {
    looks.push_back(
        {screen_.cursorVisible(), screen_.cursorShape(), screen_.row(), screen_.column()});
    return test::ScriptedKeySource::awaitKey();
  }
  std::vector<Look> looks;
  bool hiddenWhileWorking = true;

 private:
  const TextScreen& screen_;
};

TEST_F(EditorFixture, CursorShownOnlyWhileWaitingInTheModesShape) {
  screen.moveCursor(3, 10);
  WatchingSource source(screen, "ab<Ins>c<Left><Enter>");
  LineEditor(screen, source).run();
  const auto u = CursorShape::underline;
  const auto b = CursorShape::block;
  const std::vector<std::pair<CursorShape, int>> expected = {{u, 10}, {u, 11}, {u, 12},
                                                             {b, 12}, {b, 13}, {u, 12}};
  ASSERT_EQ(source.looks.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(source.looks[i].visible) << i;
    EXPECT_EQ(source.looks[i].shape, expected[i].first) << i;
    EXPECT_EQ(source.looks[i].row, 3) << i;
    EXPECT_EQ(source.looks[i].column, expected[i].second) << i;
  }
  EXPECT_TRUE(source.hiddenWhileWorking);
  EXPECT_FALSE(screen.cursorVisible());
}

TEST_F(EditorFixture, CtrlCBreaksWithThePrintPositionAtTheCursor) {
  for (std::string keys : {"abc<Left><^C>", "[abc<Left><^C>]"}) {
    screen.moveCursor(2, 5);
    test::ScriptedKeySource source = scriptOf(keys + "<Enter>");
    LineEditor editor(screen, source);
    EXPECT_THROW(editor.run(), BreakKey);
    EXPECT_EQ(screen.row(), 2);
    EXPECT_EQ(screen.column(), 7);
    EXPECT_FALSE(screen.cursorVisible());
  }
}

TEST_F(EditorFixture, KeysTypedBeforeABreakAreShownBeforeIt) {
  struct {
    const char* keys;  // one burst, as typed ahead
    const char* row;
    int column;
  } cases[] = {
      {"[ab<^C>]", "ab", 7}, {"[xy<Left>ab<^C>]", "xab", 8}, {"[ab<^C>cd<Enter>]", "ab", 7}};
  for (const auto& c : cases) {
    screen.clearScreen();
    screen.moveCursor(2, 5);
    test::ScriptedKeySource source = scriptOf(c.keys);
    LineEditor editor(screen, source);
    EXPECT_THROW(editor.run(), BreakKey) << c.keys;
    std::string shown = screen.rowText(2).substr(4);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, c.row) << c.keys;
    EXPECT_EQ(screen.row(), 2) << c.keys;
    EXPECT_EQ(screen.column(), c.column) << c.keys;
  }
}

TEST_F(EditorFixture, PromptsFlowOnWithoutJumpingToANewRow) {
  screen.moveCursor(3, 75);
  printFlowing(screen, "Hub name: ");
  EXPECT_EQ(screen.rowText(3).substr(74), "Hub na");
  EXPECT_EQ(screen.rowText(4).substr(0, 4), "me: ");
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 5);
}

}  // namespace
}  // namespace quillset
