/*
 * Feeds byte strings to a KeyDecoder and checks what its ReplyParser makes of them: mode answers,
 * the class of terminal and the count of open batches. Each test opens a batch before feeding,
 * since mode answers and strings are dropped while none is open. An attributes answer closes one
 * batch, so its place in the bytes decides which answers still count. The keys left in the decoder
 * show whether an answer was mistaken for typing.
 */
#include "terminal/protocol/reply_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "terminal/protocol/key_decoder.h"

namespace quillset {
namespace {

Key ch(char c) {
  return characterKey(static_cast<std::uint8_t>(c));
}

// Empties the decoder, so a second call gives only the keys fed since the first.
std::vector<Key> decode(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto key = decoder.takeKey()) keys.push_back(*key);
  return keys;
}

// The answers are compared whole: a field the case does not name must still be nullopt or false,
// which also catches an answer that lands in the wrong field.
struct ModeReplyCase {
  const char* name;
  std::string bytes;
  ModeAnswers answers;
};

// PrintToStringParamName builds the test's name from this output, so each name must be unique in
// its suite and hold only letters, digits and underscores.
std::ostream& operator<<(std::ostream& out, const ModeReplyCase& c) {
  return out << c.name;
}

ModeAnswers meta(bool on) {
  ModeAnswers answers;
  answers.metaSendsEscape = on;
  return answers;
}

ModeAnswers colour(std::string name) {
  ModeAnswers answers;
  answers.cursorColour = std::move(name);
  return answers;
}

ModeAnswers style(int number) {
  ModeAnswers answers;
  answers.cursorStyle = number;
  return answers;
}

// nullopt stands for a mode not answered or answered with state 0, which modeAnswer counts but
// does not record.
ModeAnswers keysAndCursor(std::optional<bool> cursorKeys, std::optional<bool> keypad,
                          std::optional<bool> visible) {
  ModeAnswers answers;
  answers.applicationCursorKeys = cursorKeys;
  answers.applicationKeypad = keypad;
  answers.cursorVisible = visible;
  return answers;
}

class KeyDecoderModeReplies : public ::testing::TestWithParam<ModeReplyCase> {};

// Each case is wrapped as "a", answers, cursor report, attributes answer, "b". The attributes
// answer must come last of the answers, since it closes the only batch.
TEST_P(KeyDecoderModeReplies, AreTakenInAndAreNoKeys) {
  const ModeReplyCase& c = GetParam();
  // Typed keys around the answers stay keys, however the bytes are split.
  const std::string bytes = "a" + c.bytes + "\x1b[5;1R\x1b[?62cb";
  // Cut 0 feeds an empty piece and then everything; the later cuts split inside every sequence
  // once. The decoder is new each time, so no answer is counted twice.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    KeyDecoder decoder;
    // Without this the cursor report would be read as a key and the mode answers would leave no
    // trace.
    decoder.replies().expect();
    decoder.feed(bytes.substr(0, cut));
    decoder.feed(bytes.substr(cut));
    EXPECT_EQ(decode(decoder), (std::vector<Key>{ch('a'), ch('b')})) << "cut at " << cut;
    EXPECT_TRUE(decoder.replies().modeAnswers() == c.answers) << "cut at " << cut;
    EXPECT_TRUE(decoder.replies().takeCursorReport().has_value());
  }
}

// States 1 and 3 read as set, 2 and 4 as reset. For the style, "1$r2 q" leaves the setting "2 q"
// and so style 2, while "0$r" is three characters, under the four needed, and 7 is over the
// highest style, 6. The overlong colour has 200 characters where 48 are allowed.
INSTANTIATE_TEST_SUITE_P(
    Answers, KeyDecoderModeReplies,
    ::testing::Values(
        ModeReplyCase{"metaSet", "\x1b[?1036;1$y", meta(true)},
        ModeReplyCase{"metaReset", "\x1b[?1036;2$y", meta(false)},
        ModeReplyCase{"metaAlwaysSet", "\x1b[?1036;3$y", meta(true)},
        ModeReplyCase{"metaUnknownToTheTerminal", "\x1b[?1036;0$y", {}},
        ModeReplyCase{"otherModeIgnored", "\x1b[?1035;1$y", {}},
        ModeReplyCase{"keysInApplicationModeCursorShown", "\x1b[?1;1$y\x1b[?66;1$y\x1b[?25;1$y",
                      keysAndCursor(true, true, true)},
        ModeReplyCase{"keysNormalCursorHidden", "\x1b[?1;2$y\x1b[?66;4$y\x1b[?25;2$y",
                      keysAndCursor(false, false, false)},
        ModeReplyCase{"keypadUnknownToTheTerminal", "\x1b[?1;2$y\x1b[?66;0$y",
                      keysAndCursor(false, std::nullopt, std::nullopt)},
        ModeReplyCase{"steadyBlock", "\x1bP1$r2 q\x1b\\", style(2)},
        ModeReplyCase{"blinkingBarWithTheOlderValidityDigit", "\x1bP0$r5 q\x1b\\", style(5)},
        ModeReplyCase{"styleNotKnown", "\x1bP0$r\x1b\\", {}},
        ModeReplyCase{"styleOutOfRange", "\x1bP1$r7 q\x1b\\", {}},
        ModeReplyCase{"otherSettingIgnored", "\x1bP1$r0m\x1b\\", {}},
        ModeReplyCase{"colourEndedByBell", "\x1b]12;rgb:0000/0000/0000\a",
                      colour("rgb:0000/0000/0000")},
        ModeReplyCase{"colourEndedByST", "\x1b]12;#ffffff\x1b\\", colour("#ffffff")},
        ModeReplyCase{"metaAndColour", "\x1b[?1036;2$y\x1b]12;rgb:ff/ff/ff\a",
                      [] {
                        // Two answers in one batch fill separate fields; state 2 makes the mode
                        // false, not nullopt.
                        ModeAnswers both = colour("rgb:ff/ff/ff");
                        both.metaSendsEscape = false;
                        return both;
                      }()},
        // Never sent back: it would put the terminal's bytes into the program's output.
        ModeReplyCase{"colourWithStrangeBytesRefused", "\x1b]12;red\x18$(x)\x9b\a", {}},
        ModeReplyCase{"otherOscIgnored", "\x1b]11;rgb:ffff/ffff/ffff\a", {}},
        ModeReplyCase{"overlongColourRefused", "\x1b]12;" + std::string(200, 'f') + "\a", {}}),
    ::testing::PrintToStringParamName());

struct ClassCase {
  const char* name;
  std::string answer;
  std::optional<int> deviceClass;
};

std::ostream& operator<<(std::ostream& out, const ClassCase& c) {
  return out << c.name;
}

// The class is the number before the first semicolon, whatever follows it: "?62;c", with an empty
// second parameter, still gives 62.
class DeviceClass : public ::testing::TestWithParam<ClassCase> {};

TEST_P(DeviceClass, IsTheFirstNumberOfTheFirstAttributesAnswer) {
  KeyDecoder decoder;
  decoder.replies().expect();
  // The first answer has already brought the open batches from 1 to 0; the second must neither
  // take the count below zero nor replace the class.
  decoder.feed(GetParam().answer + "\x1b[?64c");  // a later answer changes nothing
  EXPECT_EQ(decoder.replies().deviceClass(), GetParam().deviceClass);
}

// Measured answers of real terminals.
INSTANTIATE_TEST_SUITE_P(Terminals, DeviceClass,
                         ::testing::Values(ClassCase{"xterm",
                                                     "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", 64},
                                           ClassCase{"konsole", "\x1b[?62;1;4c", 62},
                                           ClassCase{"kitty", "\x1b[?62;c", 62},
                                           ClassCase{"rxvtUnicodeAndScreen", "\x1b[?1;2c", 1},
                                           ClassCase{"puttyAndSt", "\x1b[?6c", 6}),
                         ::testing::PrintToStringParamName());

// Follows the count of open batches: 2 after both calls, 1 after the first attributes answer, 0
// after the second.
TEST(ReplyBatches, EachBatchEndsWithItsOwnAttributesAnswer) {
  KeyDecoder decoder;
  decoder.replies().expect();
  decoder.replies().expectMore();
  decoder.feed("\x1b[4;1R\x1b[?62c");
  EXPECT_FALSE(decoder.replies().attributesAnswered()) << "one batch still open";
  EXPECT_TRUE(decoder.replies().expectingStrings());
  // The style string stands before the attributes answer because that answer closes the last
  // batch, after which strings are no longer taken in.
  decoder.feed("\x1bP1$r2 q\x1b\\\x1b[?62c");
  EXPECT_TRUE(decoder.replies().attributesAnswered());
  EXPECT_EQ(decoder.replies().modeAnswers().cursorStyle, 2) << "a late answer is taken in";
  EXPECT_FALSE(decoder.replies().expectingStrings());
  // The cursor report ended with the first batch: the same bytes are a key again.
  decoder.feed("\x1b[1;2R");
  // With no report expected, cursorReport returns false and the decoder makes a key of the bytes.
  EXPECT_EQ(decode(decoder), std::vector<Key>{extendedKey(86)});
}

struct CheckCase {
  const char* name;
  std::string found;  // the answers before the run set the modes
  std::string after;  // the answers once it had set them
  ModeAnswers answers;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
  return out << c.name;
}

// `found` is what the first answer said; `kept` is true when the second failed to show the mode
// set.
ModeAnswers keypadAnswers(std::optional<bool> found, bool kept) {
  ModeAnswers answers;
  answers.applicationKeypad = found;
  answers.keypadKept = kept;
  return answers;
}

class ModesAskedAgain : public ::testing::TestWithParam<CheckCase> {};

// The answers before and after setting the modes come in separate batches, as in a run: the count
// goes 2, 1, 0, then 1 and 0 again.
TEST_P(ModesAskedAgain, AreBelievedOnlyWhenTheSecondAnswerShowsThemSet) {
  KeyDecoder decoder;
  decoder.replies().expect();
  decoder.replies().expectMore();
  decoder.feed("\x1b[?62c" + GetParam().found + "\x1b[?62c");
  // Opens the batch for the second round; with the count at 0 the answers in `after` would be
  // dropped and no mode would ever be marked as kept.
  decoder.replies().expectMore();
  decoder.feed(GetParam().after + "\x1b[?62c");
  EXPECT_TRUE(decoder.replies().modeAnswers() == GetParam().answers);
  EXPECT_FALSE(decoder.hasKey());
}

// Reset then set gives false and not kept; reset twice gives false and kept. State 0 the first
// time records nothing, so the second answer has nothing to contradict and `kept` stays false.
INSTANTIATE_TEST_SUITE_P(
    Keypad, ModesAskedAgain,
    ::testing::Values(
        CheckCase{"setAsAsked", "\x1b[?66;2$y", "\x1b[?66;1$y", keypadAnswers(false, false)},
        // mlterm: says reset while it is set.
        CheckCase{"stillSaysReset", "\x1b[?66;2$y", "\x1b[?66;2$y", keypadAnswers(false, true)},
        // kitty: does not know it either time; the usual state is put back.
        CheckCase{"unknownBothTimes", "\x1b[?66;0$y", "\x1b[?66;0$y",
                  keypadAnswers(std::nullopt, false)},
        CheckCase{"notAskedAgain", "\x1b[?66;1$y", "", keypadAnswers(true, false)}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace quillset
