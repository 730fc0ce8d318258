/*
 * Feeds byte strings to KeyDecoder and compares the queued keys with what a PC keyboard would
 * give. The tables of KeyCase values run through two parameterised tests, one feeding the bytes
 * whole and one cutting them up, both by way of decodePieces, which ends with a timeout. The tests
 * after the tables drive a decoder by hand, because they depend on when the timeout comes, on
 * replies().expect() being called before the bytes, or on what stays in the queue. Each test works
 * on decoders of its own, so no half-read sequence passes from one to another.
 */
#include "terminal/protocol/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillset {
namespace {

// The cast keeps bytes above 127 right where char is signed: '\x82' becomes 0x82, not a negative
// number.
Key ch(char c) {
  return characterKey(static_cast<std::uint8_t>(c));
}
// Takes an int so that the tables can give the PC codes as plain numbers; codes must fit in one
// byte.
Key ext(int code) {
  return extendedKey(static_cast<std::uint8_t>(code));
}

// Empties the key queue but leaves the decoder's state alone, so a test can go on feeding the same
// decoder and compare just the new keys.
std::vector<Key> decode(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto key = decoder.takeKey()) keys.push_back(*key);
  return keys;
}

// Fed in the given pieces; the Escape gap passes only at the end.
std::vector<Key> decodePieces(const std::vector<std::string>& pieces) {
  KeyDecoder decoder;
  for (const auto& piece : pieces) decoder.feed(piece);
  // Resolves a trailing Escape or unfinished sequence. When the decoder is back in its ground
  // state this does nothing, so complete input gains no extra key.
  decoder.timeout();
  return decode(decoder);
}

// One row of a table. The name becomes part of the test's name, so it must be unique within its
// table and made of letters, digits and underscores.
struct KeyCase {
  const char* name;
  // A std::string, not a C string, so that the bytes may include NUL.
  std::string bytes;
  std::vector<Key> keys;
};

// PrintToStringParamName builds the test names through this operator, so it must print the bare
// name and nothing else.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << c.name;
}

class KeyDecoding : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, GivesThePcKeys) {
  EXPECT_EQ(decodePieces({GetParam().bytes}), GetParam().keys);
}

TEST_P(KeyDecoding, SameKeysHoweverTheBytesAreSplit) {
  const std::string& bytes = GetParam().bytes;
  // Tries each cut that leaves both pieces non-empty: three bytes are cut after 1 and after 2, a
  // single byte not at all. No timeout comes between the pieces, so an Escape at the end of the
  // first must wait for the second.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut)
    EXPECT_EQ(decodePieces({bytes.substr(0, cut), bytes.substr(cut)}), GetParam().keys)
        << "cut at " << cut;
  std::vector<std::string> single;
  for (char c : bytes) single.emplace_back(1, c);
  EXPECT_EQ(decodePieces(single), GetParam().keys) << "byte by byte";
}

// The second parameter picks the column: in "1;6D" 6 is 1 + Shift 1 + Ctrl 4, and Ctrl outranks
// Shift, giving Ctrl+Left, 115. Combinations whose table entry is 0, such as Ctrl+Up, must vanish
// without disturbing the 'x' after them. No reply is expected here, so "1;2R" is Shift+F3.
INSTANTIATE_TEST_SUITE_P(
    Xterm, KeyDecoding,
    ::testing::Values(
        KeyCase{"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
        KeyCase{"applicationArrows", "\x1bOA\x1bOD", {ext(72), ext(75)}},
        KeyCase{"homeEnd", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
        KeyCase{"ctrlArrows", "\x1b[1;5D\x1b[1;5C", {ext(115), ext(116)}},
        KeyCase{"ctrlShiftLeft", "\x1b[1;6D", {ext(115)}},
        KeyCase{"shiftArrowIsTheArrow", "\x1b[1;2A", {ext(72)}},
        KeyCase{"ctrlHomeEnd", "\x1b[1;5H\x1b[1;5F", {ext(119), ext(117)}},
        KeyCase{"noPcCode", "\x1b[1;3A\x1b[1;5A\x1b[2;5~\x1b[3;3~x", {ch('x')}},
        KeyCase{"f1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
        KeyCase{"f5ToF12",
                "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
                {ext(63), ext(64), ext(68), ext(133), ext(134)}},
        KeyCase{"modifiedF1",
                "\x1b[1;2P\x1b[1;5P\x1b[1;3P\x1b[1;7P",
                {ext(84), ext(94), ext(104), ext(104)}},
        KeyCase{"modifiedF3NotAReport", "\x1b[1;2R", {ext(86)}},
        KeyCase{"modifiedF5ToF10", "\x1b[15;2~\x1b[21;5~\x1b[18;3~", {ext(88), ext(103), ext(110)}},
        KeyCase{"modifiedF11F12",
                "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
                {ext(135), ext(136), ext(137), ext(138), ext(139), ext(140)}},
        KeyCase{"metaCountsAsAlt", "\x1b[1;9P", {ext(104)}},
        KeyCase{
            "editingBlock", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {ext(82), ext(83), ext(73), ext(81)}},
        KeyCase{"ctrlPages", "\x1b[5;5~\x1b[6;5~", {ext(132), ext(118)}},
        KeyCase{"shiftTab", "\x1b[Z", {ext(15)}},
        // Num Lock off: the keypad's editing keys; its signs and Enter either way.
        KeyCase{"keypadApplicationMode",
                "\x1bOp\x1bOy\x1bOw\x1bOx\x1bOn\x1bOu\x1bOM\x1bOk\x1bOo",
                {ext(82), ext(73), ext(71), ext(72), ext(83), ch(13), ch('+'), ch('/')}},
        KeyCase{"deviceAttributesAreNoKeys", "\x1b[?62;22c\x1b[>1;95;0c", {}}),
    ::testing::PrintToStringParamName());

// Home and End come as numbers 1 and 4 with '~' instead of the finals H and F, and F1 to F4 as 11
// to 14. The modifier is still the second parameter: "4;5~" is Ctrl+End, 117.
INSTANTIATE_TEST_SUITE_P(
    TmuxAndScreen, KeyDecoding,
    ::testing::Values(KeyCase{"numberedHomeEnd", "\x1b[1~\x1b[4~", {ext(71), ext(79)}},
                      KeyCase{"vt220FunctionKeys",
                              "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
                              {ext(59), ext(60), ext(61), ext(62)}},
                      KeyCase{"modifiedHomeEnd", "\x1b[1;5~\x1b[4;5~", {ext(119), ext(117)}}),
    ::testing::PrintToStringParamName());

// What rxvt-unicode sends for the keys of the PC table is in its capture; these are its
// forms for keys outside the capture (Ctrl+Shift) and its Alt before whole sequences.
INSTANTIATE_TEST_SUITE_P(
    Rxvt, KeyDecoding,
    ::testing::Values(
        KeyCase{"ctrlShift", "\x1b[7@\x1b[3^", {ext(119)}},
        KeyCase{"shiftF3ToF10",
                "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
                {ext(86), ext(87), ext(88), ext(89), ext(90), ext(91), ext(92), ext(93)}},
        KeyCase{"ctrlShiftF3", "\x1b[25^\x1b[34@", {ext(96), ext(103)}},
        // Alt sends Escape before the whole sequence.
        KeyCase{"altFunctionKeys",
                "\x1b\x1b[11~\x1b\x1b[21~\x1b\x1b[24~\x1b\x1b[25~",
                {ext(104), ext(113), ext(140), ext(106)}},
        KeyCase{"altFunctionKeysInApplicationMode", "\x1b\x1bOP\x1b\x1bOS", {ext(104), ext(107)}},
        // Without an Alt code these are Escape typed ahead and then the key,
        // as the same bytes are when typed so.
        KeyCase{"altKeyWithoutAltCode",
                "\x1b\x1b[A\x1b\x1b[7~\x1b\x1bOd\x1b\x1b[3$",
                {ch(27), ext(72), ch(27), ext(71), ch(27), ext(115), ch(27), ext(83)}},
        KeyCase{"altKeyWithNoKeyAtAll", "\x1b\x1b[99~\x1b\x1bOE", {ch(27), ch(27)}},
        KeyCase{"threeEscapesThenF1", "\x1b\x1b\x1b[11~", {ch(27), ext(104)}}),
    ::testing::PrintToStringParamName());

// A second '[' straight after "ESC [" makes the next byte an index from 'A': 'C' is entry 2, F3,
// code 61. An unknown letter there is swallowed with the sequence, so only the 'q' is left.
INSTANTIATE_TEST_SUITE_P(LinuxVt, KeyDecoding,
                         ::testing::Values(KeyCase{"f1ToF5",
                                                   "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
                                                   {ext(59), ext(60), ext(61), ext(62), ext(63)}},
                                           KeyCase{
                                               "unknownAfterDoubleBracket", "\x1b[[Zq", {ch('q')}}),
                         ::testing::PrintToStringParamName());

// LF stays Ctrl+Enter, 10, because no bytes were announced as typed ahead. The NUL case needs the
// explicit length, since a string built from the bare literal would be empty.
INSTANTIATE_TEST_SUITE_P(
    Plain, KeyDecoding,
    ::testing::Values(
        KeyCase{"lettersAndDigits", "aZ7 ", {ch('a'), ch('Z'), ch('7'), ch(' ')}},
        KeyCase{"enterAndCtrlEnter", "\r\n", {ch(13), ch(10)}},
        KeyCase{"bothBackspaces", "\x7f\x08", {ch(8), ch(8)}},
        KeyCase{"controlKeys", "\t\x03\x1a\x1c\x1d", {ch(9), ch(3), ch(26), ch(28), ch(29)}},
        KeyCase{"ctrl2IsNul", std::string("\0", 1), {ext(3)}}),
    ::testing::PrintToStringParamName());

// Codes count along each row: 'q' is 16, so 'p', nine further, is 25; '1' is 120, so '0', the
// tenth, is 129. Some literals are split because a hex escape takes in every hex digit that
// follows, so "\x1b" and "a" must stand apart. "ESC O" and "ESC [" also start sequences, so they
// become keys only at the timeout.
INSTANTIATE_TEST_SUITE_P(
    Alt, KeyDecoding,
    ::testing::Values(KeyCase{"letterRows",
                              "\x1bq\x1bp\x1b"
                              "a\x1bl\x1bz\x1bm",
                              {ext(16), ext(25), ext(30), ext(38), ext(44), ext(50)}},
                      KeyCase{"shiftedLetter", "\x1bQ\x1bM", {ext(16), ext(50)}},
                      KeyCase{"topRow",
                              "\x1b"
                              "1\x1b"
                              "9\x1b"
                              "0\x1b-\x1b=",
                              {ext(120), ext(128), ext(129), ext(130), ext(131)}},
                      KeyCase{"altOAloneByTheGap", "\x1bO", {ext(24)}},
                      KeyCase{"escapeThenEnter", "\x1b\r", {ch(27), ch(13)}},
                      KeyCase{"escapeThenKeyWithoutAltCode",
                              "\x1b,\x1b\x7f\x1b\t",
                              {ch(27), ch(','), ch(27), ch(8), ch(27), ch(9)}},
                      KeyCase{"escapeThenArrow", "\x1b\x1b[A", {ch(27), ext(72)}},
                      KeyCase{"escapeThenBracketByTheGap", "\x1b[", {ch(27), ch('[')}},
                      KeyCase{"twoEscapes", "\x1b\x1b", {ch(27), ch(27)}}),
    ::testing::PrintToStringParamName());

// C3 A9 gives 3 << 6 | 0x29 = 0xE9, which is 0x82 in code page 437. E0 80 AF decodes to 0x2F,
// below the 0x800 a three-byte form must reach, and ED A0 80 to the surrogate 0xD800, so both are
// dropped. A byte that breaks off a character is itself decoded afresh, hence the '(' and the
// arrow.
INSTANTIATE_TEST_SUITE_P(
    Utf8, KeyDecoding,
    ::testing::Values(
        KeyCase{"toCodePage437",
                "\xC3\xA9\xE2\x96\xA0\xC2\xA0\xCE\xB1",
                {ch('\x82'), ch('\xFE'), ch('\xFF'), ch('\xE0')}},
        KeyCase{"unmappableIgnored", "\xE2\x82\xAC\xF0\x9F\x98\x80x", {ch('x')}},
        KeyCase{"controlGlyphsIgnored", "\xE2\x98\xBA\xC2\xA7y", {ch('y')}},
        KeyCase{"brokenSequenceDropped", "\xC3(\xE2\x96", {ch('(')}},
        KeyCase{"overlongAndSurrogateIgnored", "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80z", {ch('z')}},
        KeyCase{"escapeInsideCharacter", "\xE2\x1b[A", {ext(72)}}),
    ::testing::PrintToStringParamName());

// The long sequence has 35 parameter bytes, over the limit of 32. It is still read up to its '~'
// before being dropped, so its digits never turn into keys and 'b' comes through.
INSTANTIATE_TEST_SUITE_P(
    Dropped, KeyDecoding,
    ::testing::Values(KeyCase{"unknownTildeCodes", "\x1b[99~\x1b[200~\x1b[27~\x1b[35~", {}},
                      KeyCase{"keypadBegin", "\x1b[E\x1bOE", {}},
                      KeyCase{"resynchronises",
                              "\x1b[1;5Xa\x1b[12;34;56;78;90;12;34;56;78;90;12;34~b",
                              {ch('a'), ch('b')}},
                      KeyCase{"controlByteBreaksASequence", "\x1b[1\r", {ch(13)}}),
    ::testing::PrintToStringParamName());

TEST(KeyDecoderGap, ALoneEscapeWaitsForTheGap) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_TRUE(decoder.pending());
  EXPECT_FALSE(decoder.hasKey()) << "could still be the start of a sequence";
  decoder.timeout();
  EXPECT_EQ(decode(decoder), std::vector<Key>{ch(27)});
  EXPECT_FALSE(decoder.pending());
  // What comes after the gap is keys of its own.
  decoder.feed("[A");
  EXPECT_EQ(decode(decoder), (std::vector<Key>{ch('['), ch('A')}));
}

// Enter neither continues a sequence nor has an Alt code, so "ESC CR" is settled as two keys at
// once, without a timeout.
TEST(KeyDecoderGap, ASequenceInOnePieceNeedsNoGap) {
  KeyDecoder decoder;
  decoder.feed("\x1b[1;5Dx\x1b\r");
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decode(decoder), (std::vector<Key>{ext(115), ch('x'), ch(27), ch(13)}));
  decoder.timeout();
  EXPECT_FALSE(decoder.hasKey()) << "the gap adds nothing when nothing is pending";
}

TEST(KeyDecoderReplies, CursorReportIsCutOutOfTheKeys) {
  KeyDecoder decoder;
  // Must come before the bytes: without it "12;40R" would be looked up as a form of F3.
  decoder.replies().expect();
  decoder.feed("ab\x1b[12;40Rc\x1b[?62;22cd");
  EXPECT_EQ(decode(decoder), (std::vector<Key>{ch('a'), ch('b'), ch('c'), ch('d')}));
  auto report = decoder.replies().takeCursorReport();
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->row, 12);
  EXPECT_EQ(report->column, 40);
  EXPECT_TRUE(decoder.replies().attributesAnswered());
  // Once answered, the same form is a key again.
  decoder.feed("\x1b[1;2R");
  EXPECT_EQ(decode(decoder), std::vector<Key>{ext(86)});
  EXPECT_FALSE(decoder.replies().takeCursorReport().has_value());
  // Asked again, after a resize: answered anew.
  decoder.replies().expect();
  // Asking again also resets the earlier answer, so a caller can wait for the new one.
  EXPECT_FALSE(decoder.replies().attributesAnswered());
  decoder.feed("\x1b[30;2R\x1b[?62c");
  ASSERT_EQ(decoder.replies().takeCursorReport().has_value(), true);
  EXPECT_TRUE(decoder.replies().attributesAnswered());
  EXPECT_FALSE(decoder.hasKey());
}

// The attributes answer closes the wait even if no cursor report came before it. The "1;5R" that
// follows is therefore Ctrl+F3, 96.
TEST(KeyDecoderReplies, AttributesWithoutAReportEndTheExpectation) {
  KeyDecoder decoder;
  decoder.replies().expect();
  decoder.feed("\x1b[?1;2c\x1b[1;5R");
  EXPECT_TRUE(decoder.replies().attributesAnswered());
  EXPECT_FALSE(decoder.replies().takeCursorReport().has_value());
  EXPECT_EQ(decode(decoder), std::vector<Key>{ext(96)});
}

TEST(KeyDecoderReplies, AltBracketWhileAnswersAreAwaitedKeepsTheKeysTypedAfterIt) {
  KeyDecoder decoder;
  decoder.replies().expect();  // a terminal that never answers keeps this open
  decoder.feed("\x1b]ab");
  EXPECT_TRUE(decoder.pending());
  // The string never ended, so it was typing. ']' has no Alt code and becomes Escape and ']', then
  // the collected "ab" is replayed as keys.
  decoder.timeout();
  EXPECT_EQ(decode(decoder), (std::vector<Key>{ch(27), ch(']'), ch('a'), ch('b')}));
  // The last Escape might have begun the string's terminator; at the timeout it must come out as a
  // key after the 'c'.
  decoder.feed("\x1b]c\x1b");
  decoder.timeout();
  EXPECT_EQ(decode(decoder), (std::vector<Key>{ch(27), ch(']'), ch('c'), ch(27)}));
  EXPECT_FALSE(decoder.replies().modeAnswers().cursorColour.has_value());
  decoder.feed("\x1bPd");  // Alt+P opens what could be the style's answer
  decoder.timeout();
  // 'p' is the tenth letter of its row, hence altQ + 9; unlike ']' it has an Alt code, so no
  // separate Escape appears.
  EXPECT_EQ(decode(decoder), (std::vector<Key>{ext(scan::altQ + 9), ch('d')}));
  EXPECT_FALSE(decoder.replies().modeAnswers().cursorStyle.has_value());
}

TEST(KeyDecoderReplies, OutsideTheStartAltBracketIsEscapeAndBracket) {
  KeyDecoder decoder;
  // With no expect() call, "ESC ]" does not open a string and its bytes are keys, down to the BEL
  // as 7. The "ESC [ ?" sequence is still taken as an answer and gives no key.
  decoder.feed("\x1b]12;?\a\x1b[?1036;1$y");
  EXPECT_EQ(decode(decoder),
            (std::vector<Key>{ch(27), ch(']'), ch('1'), ch('2'), ch(';'), ch('?'), ch(7)}));
  EXPECT_FALSE(decoder.replies().modeAnswers().metaSendsEscape.has_value());
  EXPECT_FALSE(decoder.replies().modeAnswers().cursorColour.has_value());
}

TEST(KeyDecoderEncoding, CodePage437TerminalSendsTheBytesThemselves) {
  KeyDecoder decoder(InputEncoding::cp437);
  // In UTF-8 C3 A9 would be one character; here each byte is a key by itself.
  decoder.feed("\x82\xFE\xC3\xA9");
  EXPECT_EQ(decode(decoder), (std::vector<Key>{ch('\x82'), ch('\xFE'), ch('\xC3'), ch('\xA9')}));
}

TEST(KeyDecoderQueue, KeysStayInOrderUntilTakenOrCleared) {
  KeyDecoder decoder;
  std::string burst;
  for (int i = 0; i < 5000; ++i) burst += static_cast<char>('a' + i % 26);
  decoder.feed(burst);
  // ASSERT stops at the first wrong key, where EXPECT could report thousands.
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(decoder.takeKey(), ch(static_cast<char>('a' + i % 26)));
  decoder.feed("xyz\x1b[");
  // Clears only the finished keys; the "ESC [" already read stays pending.
  decoder.clearKeys();
  EXPECT_FALSE(decoder.hasKey());
  decoder.feed("A");  // the sequence begun before the clear still completes
  EXPECT_EQ(decode(decoder), std::vector<Key>{ext(72)});
}

}  // namespace
}  // namespace quillset

namespace quillset {
namespace {

TEST(KeyDecoderTypedAhead, LineFeedsTypedUnderTheShellAreEnter) {
  KeyDecoder decoder;
  // Counts bytes, not keys or calls: "ab\n" uses three, leaving one for the next feed.
  decoder.typedAheadUnderShell(4);
  decoder.feed("ab\n");
  decoder.feed("\n\n");  // the fourth byte is still typed ahead, the fifth is not
  std::vector<Key> keys;
  while (auto key = decoder.takeKey()) keys.push_back(*key);
  EXPECT_EQ(keys, (std::vector<Key>{"a", "b", "\r", "\r", "\n"}));
}

}  // namespace
}  // namespace quillset
