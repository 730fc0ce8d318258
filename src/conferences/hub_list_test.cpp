/*
 * Exercises the reader of hub lists: how it cuts whole lines and comma-separated items, where the
 * data ends, how long a text may be and how many bytes each read uses up. Most tests wrap a string
 * with listOf and read from memory, while the last group mostly opens files in a temporary
 * directory by name. readPass walks a list in its required order, two header lines and then
 * entries of four items, and turns a thrown RunFailure into a place and a message that the tables
 * can state. Reads share one position in the data, so their order matters in every test.
 */
#include "conferences/hub_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "failure/run_failure.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {

// Stays outside the unnamed namespace below: GoogleTest finds PrintTo by argument-dependent lookup
// in the type's own namespace, and that lookup does not see into unnamed namespaces.
static void PrintTo(const HubEntry& e, std::ostream* out) {
  *out << "{" << e.securityChoice << "|" << e.name << "|" << e.hubConferenceId << "|" << e.tag
       << "}";
}

namespace {

using test::TemporaryBbs;

// The unique_ptr hands the byte source over to the reader, so a caller has only the HubListFile to
// keep alive.
HubListFile listOf(std::string bytes) {
  return HubListFile(std::make_unique<StringByteSource>(std::move(bytes)), "HUB");
}

const std::string& workedExample = test::rivuletList;

// The comma in the second name would end an unquoted item, so matching these entries also depends
// on quoted items being read whole.
const std::vector<HubEntry> workedEntries = {
    {"1", "General Chat", "101", "GENERAL"},
    {"0", "Sysops, Only", "102", "SYSOPS"},
    {"1", "Programmers Corner", "103", "CODING"},
};

// One pass as both readers make it: the header, then entries until the end test is true.
// Records where a failure struck, item by item.
struct Pass {
  HubHeader header;
  // Complete entries only: one that fails at any of its four items is not added.
  std::vector<HubEntry> entries;
  std::string failedAt;  // empty when the pass ended normally
  std::string message;
};

// Reads item by item instead of through readHubEntry, so that a failure can be pinned to one item.
// `at` must be set before each read, since the catch block takes it as the place that failed. With
// three items and then the end of the data, the result is no entries and "entry 1 item 4".
Pass readPass(HubListFile& file) {
  Pass pass;
  std::string at = "header line 1";
  try {
    pass.header.hostSystemName = file.readWholeLine();
    at = "header line 2";
    pass.header.hostTag = file.readWholeLine();
    // The end test comes after an entry, not before it, so a list with a header alone fails at
    // entry 1 item 1 and does not pass as a list of no entries.
    do {
      HubEntry entry;
      // Counted from 1: after three complete entries the next one is "entry 4".
      std::string entryAt = "entry " + std::to_string(pass.entries.size() + 1);
      at = entryAt + " item 1";
      entry.securityChoice = file.readItem();
      at = entryAt + " item 2";
      entry.name = file.readItem();
      at = entryAt + " item 3";
      entry.hubConferenceId = file.readItem();
      at = entryAt + " item 4";
      entry.tag = file.readItem();
      pass.entries.push_back(entry);
    } while (!file.atEndOfData());
  } catch (const RunFailure& failure) {
    pass.failedAt = at;
    pass.message = failure.message();
  }
  return pass;
}

// The reader needs a name here because the overload above takes a non-const reference, which
// cannot bind to a temporary.
Pass readPass(std::string bytes) {
  HubListFile file = listOf(std::move(bytes));
  return readPass(file);
}

// --- Whole files --------------------------------------------------------------------------------

TEST(HubList, ReadsTheWorkedExampleThroughHeaderAndEntryReaders) {
  // Takes the same path as readPass, with the same end test after each entry, but through
  // readHubHeader and readHubEntry. Both ways must give the same entries.
  HubListFile file = listOf(workedExample);
  HubHeader header = readHubHeader(file);
  EXPECT_EQ(header.hostSystemName, "RIVULET");
  EXPECT_EQ(header.hostTag, "Riverbank BBS, hub node");
  std::vector<HubEntry> entries;
  do {
    entries.push_back(readHubEntry(file));
  } while (!file.atEndOfData());
  EXPECT_EQ(entries, workedEntries);
}

struct FileCase {
  const char* what;
  std::string bytes;
  // Also checked for failing files: what was read before the failure must still be right.
  std::size_t entriesRead;
  std::string failedAt;  // empty: the pass ends normally with the worked example's entries
  std::string message;
};

void PrintTo(const FileCase& c, std::ostream* out) {
  *out << c.what;
}

class WholeFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(WholeFile, EndsWhereTheReadingRulesSay) {
  const FileCase& c = GetParam();
  Pass pass = readPass(c.bytes);
  EXPECT_EQ(pass.failedAt, c.failedAt) << c.what;
  EXPECT_EQ(pass.message, c.message) << c.what;
  // Stops the test here on a wrong count, before entries are compared by position.
  ASSERT_EQ(pass.entries.size(), c.entriesRead) << c.what;
  // Whatever a case reads must be the leading entries of the worked example. The second bound
  // keeps the index inside workedEntries should a case ever expect more than three.
  for (std::size_t i = 0; i < pass.entries.size() && i < workedEntries.size(); ++i) {
    EXPECT_EQ(pass.entries[i], workedEntries[i]) << c.what << ", entry " << i + 1;
  }
}

// Puts `end` in place of each CR LF and copies all other bytes, a lone CR or LF included. With
// "\r", the text "a\r\nb" becomes "a\rb". At the last byte compare() has only one character left
// to set against two, so it cannot match or run past the end.
std::string withLineEnds(const std::string& crlf, const std::string& end) {
  std::string out;
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    if (crlf.compare(i, 2, "\r\n") == 0) {
      out += end;
      // Together with the loop's own step this passes over both bytes of the CR LF.
      ++i;
    } else {
      out += crlf[i];
    }
  }
  return out;
}

// The worked example's two header lines alone, for cases that put a broken entry or nothing after
// them.
const std::string header = "RIVULET\r\nRiverbank BBS, hub node\r\n";
const char* pastEnd = failure::inputPastEnd;

// The place of failure follows from what still counts as an item. An empty line is an empty item
// 1, so item 2 meets the end; blanks alone are skipped, so item 1 itself meets it; blanks and then
// CR LF give an empty item 1 again. Cutting 8 bytes takes away "CODING" and its CR LF, 6 + 2, and
// leaves the comma after 103, so item 4 has nothing to read.
INSTANTIATE_TEST_SUITE_P(
    HubList, WholeFile,
    ::testing::Values(
        FileCase{"CR LF line ends", workedExample, 3, "", ""},
        FileCase{"CR-only line ends", withLineEnds(workedExample, "\r"), 3, "", ""},
        FileCase{"byte 26 after the last line",
                 workedExample + "\x1A"
                                 "junk,more\r\n",
                 3, "", ""},
        FileCase{"empty file", "", 0, "header line 1", pastEnd},
        FileCase{"starts with byte 26", "\x1A" + workedExample, 0, "header line 1", pastEnd},
        FileCase{"one line", "RIVULET\r\n", 0, "header line 2", pastEnd},
        FileCase{"one line without its end", "RIVULET", 0, "header line 2", pastEnd},
        FileCase{"header but no entry", header, 0, "entry 1 item 1", pastEnd},
        FileCase{"last entry with three items", header + "1,General Chat,101\r\n", 0,
                 "entry 1 item 4", pastEnd},
        FileCase{"third entry cut after its id", workedExample.substr(0, workedExample.size() - 8),
                 2, "entry 3 item 4", pastEnd},
        FileCase{"an empty line after the last entry", workedExample + "\r\n", 3, "entry 4 item 2",
                 pastEnd},
        FileCase{"blanks after the last entry", workedExample + "   ", 3, "entry 4 item 1",
                 pastEnd},
        FileCase{"a blank line after the last entry", workedExample + "   \r\n", 3,
                 "entry 4 item 2", pastEnd},
        FileCase{"LF-only line ends", withLineEnds(workedExample, "\n"), 0, "header line 2",
                 pastEnd}),
    [](const auto& info) { return test::caseName(info.param.what); });

TEST(HubList, AnLfOnlyFileIsOneLine) {
  std::string lfOnly = withLineEnds(workedExample, "\n");
  HubListFile file = listOf(lfOnly);
  EXPECT_EQ(file.readWholeLine(), lfOnly);
  EXPECT_TRUE(file.atEndOfData());
}

// --- Lines --------------------------------------------------------------------------------------

struct LinesCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // read until the data ends
};

void PrintTo(const LinesCase& c, std::ostream* out) {
  *out << c.what;
}

class WholeLines : public ::testing::TestWithParam<LinesCase> {};

// The end test comes first here, unlike in readPass, so the loop ends without a failure. A last
// line without a line end still counts as a line.
TEST_P(WholeLines, SplitAtTheLineEnds) {
  const LinesCase& c = GetParam();
  HubListFile file = listOf(c.bytes);
  std::vector<std::string> lines;
  while (!file.atEndOfData()) lines.push_back(file.readWholeLine());
  EXPECT_EQ(lines, c.lines) << c.what;
}

// A CR right after an LF is text, not a line end: "a\n\n\rb\r\nc" gives "a\n\n\rb" and "c". Two
// CRs in a row are two line ends with an empty line between them. The case with byte 0 passes its
// length, 5, because a string made from the bare literal would stop at that byte.
INSTANTIATE_TEST_SUITE_P(
    HubList, WholeLines,
    ::testing::Values(LinesCase{"CR LF", "abc\r\ndef\r\n", {"abc", "def"}},
                      LinesCase{"lone CR", "abc\rdef\r", {"abc", "def"}},
                      LinesCase{"CR CR gives an empty line", "abc\r\rdef", {"abc", "", "def"}},
                      LinesCase{"nothing trimmed", "  a, \"b\"\t \r\n", {"  a, \"b\"\t "}},
                      LinesCase{"empty line", "\r\n", {""}},
                      LinesCase{
                          "LFs and the CR after them stay", "a\n\n\rb\r\nc", {"a\n\n\rb", "c"}},
                      LinesCase{"LF first", "\nx\r\n", {"\nx"}},
                      LinesCase{"byte 0 dropped", std::string("a\0b\r\n", 5), {"ab"}},
                      LinesCase{"last line without an end", "abc\r\nlast", {"abc", "last"}},
                      LinesCase{"byte 26 inside a line",
                                "RIV\x1A"
                                "ULET\r\nmore\r\n",
                                {"RIV"}}),
    [](const auto& info) { return test::caseName(info.param.what); });

TEST(HubList, ByteTwentySixEndsTheDataForGood) {
  HubListFile file = listOf(
      "RIV\x1A"
      "ULET\r\nTag\r\n");
  EXPECT_EQ(file.readWholeLine(), "RIV");
  EXPECT_TRUE(file.atEndOfData());
  // Neither reader may step over byte 26 to the text behind it, and a failed read must leave the
  // end test true.
  EXPECT_THROW(file.readWholeLine(), RunFailure);
  EXPECT_THROW(file.readItem(), RunFailure);
  EXPECT_TRUE(file.atEndOfData());
}

// --- Items --------------------------------------------------------------------------------------

struct ItemsCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> items;  // read until the data ends
};

void PrintTo(const ItemsCase& c, std::ostream* out) {
  *out << c.what;
}

class Items : public ::testing::TestWithParam<ItemsCase> {};

// Lines play no part here: a comma and a line end both finish an item, so the items of several
// lines come out as one flat list.
TEST_P(Items, AreCutByTheItemRules) {
  const ItemsCase& c = GetParam();
  HubListFile file = listOf(c.bytes);
  std::vector<std::string> items;
  while (!file.atEndOfData()) items.push_back(file.readItem());
  EXPECT_EQ(items, c.items) << c.what;
}

// The end of an item is used up with it. In "\"ab\"   \r\nx," the blanks and the CR LF go with the
// quoted item, so no empty item appears before x. After a closing mark with no separator the next
// item starts at once: "\"ab\"cd," gives ab and cd. A tab before a quotation mark keeps the item
// from being quoted: the mark is dropped, and the comma in "a,b" cuts it into a and b with its
// closing mark. Only blanks are trimmed at the end of an unquoted item, so a trailing tab stays.
INSTANTIATE_TEST_SUITE_P(
    HubList, Items,
    ::testing::Values(
        ItemsCase{"blanks around an unquoted item", "  General Chat  ,", {"General Chat"}},
        ItemsCase{
            "blanks inside quotation marks stay", "\"  General Chat  \",", {"  General Chat  "}},
        ItemsCase{
            "a quoted item spans lines", "\"Line one\r\nline two\",", {"Line one\r\nline two"}},
        ItemsCase{"a lone CR ends an item", "abc\rdef\r\n", {"abc", "def"}},
        ItemsCase{"a lone LF does not", "abc\ndef\r\n", {"abcdef"}},
        ItemsCase{"quotation marks inside an unquoted item stay",
                  "Bob's \"best\" chat\r\n",
                  {"Bob's \"best\" chat"}},
        ItemsCase{"a quoted item ends at its closing mark", "\"ab\"cd,", {"ab", "cd"}},
        // The reading algorithm decides over the single-item table here.
        ItemsCase{"a tab before a quotation mark", "\t\"a,b\"\r\n", {"a", "b\""}},
        ItemsCase{"a comma right away", ",", {""}}, ItemsCase{"an empty line", "\r\n", {""}},
        ItemsCase{"byte 0 dropped", std::string("a\0b,\"c\0d\"\r\n", 11), {"ab", "cd"}},
        ItemsCase{"LFs and one CR after them dropped", "ab\n\n\rcd,e", {"abcd", "e"}},
        ItemsCase{"a trailing tab stays", "ab\t ,", {"ab\t"}},
        ItemsCase{"a tab before an unquoted item goes", "\tab,", {"ab"}},
        ItemsCase{"blanks then CR LF after a closing mark", "\"ab\"   \r\nx,", {"ab", "x"}},
        ItemsCase{"a lone CR after a closing mark", "\"ab\"\rcd,", {"ab", "cd"}},
        ItemsCase{"a quoted item without its closing mark", "\"abc", {"abc"}},
        ItemsCase{"items need not start a line", "1,a\r\nb,c", {"1", "a", "b", "c"}}),
    [](const auto& info) { return test::caseName(info.param.what); });

TEST(HubList, LeadingBlanksUpToTheEndFail) {
  HubListFile file = listOf("   ");
  try {
    // The data has not ended before this read, as three blanks are left. Skipping them leaves no
    // item to return, which is a failure and not an empty item.
    file.readItem();
    FAIL() << "blanks alone made an item";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.message(), failure::inputPastEnd);
  }
}

// --- The length limit ---------------------------------------------------------------------------

struct LimitCase {
  const char* what;
  bool line;  // readWholeLine rather than readItem
  std::string before, after;
  // Counts the x bytes alone, without `before` and `after`.
  std::size_t length;
  bool accepted;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.what;
}

class LengthLimit : public ::testing::TestWithParam<LimitCase> {};

// Only the text counts toward the limit, not the marks around it: the quoted item of 32766 takes
// 32769 bytes with its two quotation marks and comma and is still accepted. One more x must give
// stringTooLong, not a shortened text.
TEST_P(LengthLimit, HoldsUpTo32766Bytes) {
  const LimitCase& c = GetParam();
  HubListFile file = listOf(c.before + std::string(c.length, 'x') + c.after);
  try {
    std::string text = c.line ? file.readWholeLine() : file.readItem();
    // Reached only when the read did not throw, so a rejected case that returns a text fails here.
    EXPECT_TRUE(c.accepted) << c.what;
    EXPECT_EQ(text, std::string(c.length, 'x')) << c.what;
  } catch (const RunFailure& failure) {
    EXPECT_FALSE(c.accepted) << c.what;
    EXPECT_EQ(failure.message(), failure::stringTooLong) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    HubList, LengthLimit,
    ::testing::Values(LimitCase{"line of 32766", true, "", "\r\n", 32766, true},
                      LimitCase{"line of 32767", true, "", "\r\n", 32767, false},
                      LimitCase{"item of 32766", false, "", ",", 32766, true},
                      LimitCase{"item of 32767", false, "", ",", 32767, false},
                      LimitCase{"quoted item of 32766", false, "\"", "\",", 32766, true},
                      LimitCase{"quoted item of 32767", false, "\"", "\",", 32767, false}),
    [](const auto& info) { return test::caseName(info.param.what); });

// Ten megabytes with no line end, counted as they are taken.
class EndlessLine : public ByteSource {
 public:
  int nextByte() override {
    // -1 tells the reader that the data has ended. With this end, a reader without a limit would
    // finish and run into FAIL below instead of looping forever.
    if (taken == 10'000'000) return -1;
    ++taken;
    return 'x';
  }
  std::size_t taken = 0;
};

TEST(HubList, AHugeLineFailsWithoutReadingItAll) {
  for (bool line : {true, false}) {
    auto source = std::make_unique<EndlessLine>();
    // Taken before the move, which leaves `source` null. The pointer is good only while `file`
    // owns the object, so the count is checked inside the loop body.
    EndlessLine* counter = source.get();
    HubListFile file(std::move(source), "HUB");
    try {
      line ? file.readWholeLine() : file.readItem();
      FAIL() << "a 10 MB text was read";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.message(), failure::stringTooLong);
    }
    // One byte past the limit has to be taken to know that the text is too long, and no more than
    // that.
    EXPECT_LE(counter->taken, HubListFile::maxTextLength + 1);
  }
}

// Binary junk given as a hub list: reading ends, at the end of the data or with the reading
// failure.
TEST(HubList, ArbitraryBytesEndInADefinedWay) {
  // The length 8 keeps byte 0 in the string. "ab01" is added separately because a, b, 0 and 1 are
  // hex digits and would become part of the \xFF escape.
  const std::string alphabet = std::string("\r\n\"\t ,\0\xFF", 8) + "ab01";
  // A fixed start makes each run produce the same bytes, so a reported round can be repeated.
  std::uint32_t seed = 12345;
  // Gives 15 bits from the upper half of the state, because the low bits of such a generator
  // repeat after short periods.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 300; ++round) {
    // From 0 to 399 bytes, so empty input occurs too, and no text can reach the length limit. That
    // leaves inputPastEnd as the one failure to expect.
    std::string bytes(next() % 400, '\0');
    for (char& byte : bytes) {
      // About one byte in eight may have any value, which is how byte 26 gets in: the alphabet
      // does not hold it.
      byte =
          next() % 8 == 0 ? static_cast<char>(next() & 0xFF) : alphabet[next() % alphabet.size()];
    }
    HubListFile file = listOf(bytes);
    std::vector<std::string> texts;
    try {
      texts.push_back(file.readWholeLine());
      texts.push_back(file.readWholeLine());
      do {
        texts.push_back(file.readItem());
      } while (!file.atEndOfData());
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.message(), failure::inputPastEnd) << "round " << round;
    }
    // Byte 0 is dropped everywhere and byte 26 ends the data, so no text holds either.
    for (const std::string& text : texts) {
      EXPECT_EQ(text.find_first_of(std::string("\0\x1A", 2)), std::string::npos)
          << "round " << round;
    }
  }
}

// --- Real files ---------------------------------------------------------------------------------

TEST(HubList, OpensAndReadsAFileOfTheDirectory) {
  TemporaryBbs directory;
  directory.write("RIVULET", workedExample);
  // Asks in small letters for a file written in capitals, so the lookup must not depend on letter
  // case.
  HubListFile file = openHubList(BbsDirectory(directory.path()), "rivulet");
  Pass pass = readPass(file);
  EXPECT_EQ(pass.failedAt, "");
  EXPECT_EQ(pass.header.hostSystemName, "RIVULET");
  EXPECT_EQ(pass.entries, workedEntries);
}

TEST(HubList, AMissingOrUnreadableListCannotBeOpened) {
  TemporaryBbs directory;
  BbsDirectory bbs(directory.path());
  try {
    openHubList(bbs, "NOSUCHHUB");
    FAIL() << "a missing file was opened";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.message(), failure::fileNotFound);
  }
  // A directory has the right name but cannot be read as a list. Only the throw is checked here,
  // not its message.
  std::filesystem::create_directory(directory.pathOf("OAKSHADE"));
  EXPECT_THROW(openHubList(bbs, "OAKSHADE"), RunFailure);
}

// Large enough to need several blocks, with a CR LF split across the first block boundary.
TEST(HubList, ReadsAcrossBlockBoundaries) {
  TemporaryBbs directory;
  constexpr std::size_t entries = 2000;
  // The length 60 sets the position of everything after it. The header takes 60 + 2 + 3 = 65 bytes
  // and each entry 64, so 1023 entries end after 65 + 65472 = 65537 bytes. The CR of that entry is
  // byte 65535 and its LF byte 65536, on either side of the 64 KiB mark.
  std::string headerLine(60, 'H');
  std::string bytes = headerLine + "\r\nT\r\n";
  for (std::size_t k = 0; k < entries; ++k) {
    // Six digits for each k up to 1999, which keeps all entries the same length.
    std::string number = std::to_string(100000 + k);
    bytes += "1,Conference " + number + std::string(32, '.') + "," + number + ",TAG\r\n";
  }
  // Guards the sum above: with a changed text the CR LF would leave the boundary, and the test
  // would pass without trying the split.
  ASSERT_EQ(bytes.substr(65535, 2), "\r\n");
  directory.write("BIGHUB", bytes);
  HubListFile file = openHubList(BbsDirectory(directory.path()), "BIGHUB");
  Pass pass = readPass(file);
  EXPECT_EQ(pass.failedAt, "");
  ASSERT_EQ(pass.entries.size(), entries);
  for (std::size_t k = 0; k < entries; ++k) {
    std::string number = std::to_string(100000 + k);
    ASSERT_EQ(pass.entries[k],
              (HubEntry{"1", "Conference " + number + std::string(32, '.'), number, "TAG"}))
        << k;
  }
}

// The bytes used up after each read: a pushed-back byte is not, byte 26 and what follows never.
TEST(HubList, CountsTheBytesEachReadUsesUp) {
  HubListFile file = listOf("Host\r\nTag\r1, \"a,b\" x,c\rd\x1Atail");
  EXPECT_EQ(file.bytesUsed(), 0u);
  file.readWholeLine();
  EXPECT_EQ(file.bytesUsed(), 6u);  // CR LF used up
  file.readWholeLine();
  EXPECT_EQ(file.bytesUsed(), 10u);  // the byte after a lone CR is pushed back
  file.readItem();
  // Item 1 and its comma: 10 + 2.
  EXPECT_EQ(file.bytesUsed(), 12u);
  EXPECT_EQ(file.readItem(), "a,b");
  // Nine bytes since 12: a blank, two quotation marks, the three bytes of a,b and the blank after
  // them make 7, so 12 + 7 = 19.
  EXPECT_EQ(file.bytesUsed(), 19u);  // the blank after the quote is skipped, x pushed back
  EXPECT_EQ(file.readItem(), "x");
  EXPECT_EQ(file.bytesUsed(), 21u);
  EXPECT_EQ(file.readItem(), "c");
  // c and the lone CR. The d had to be looked at to rule out CR LF, but it is not counted.
  EXPECT_EQ(file.bytesUsed(), 23u);
  EXPECT_FALSE(file.atEndOfData());
  // The end test may look at the next byte but must not use it up.
  EXPECT_EQ(file.bytesUsed(), 23u);
  EXPECT_EQ(file.readItem(), "d");
  EXPECT_EQ(file.bytesUsed(), 24u);
  EXPECT_TRUE(file.atEndOfData());
  EXPECT_THROW(file.readItem(), RunFailure);
  // Byte 26 is not counted, neither when it ends the item d nor when a later read fails on it.
  EXPECT_EQ(file.bytesUsed(), 24u);
}

}  // namespace
}  // namespace quillset
