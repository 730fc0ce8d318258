/*
 * Builds the inputs of a test run and the texts expected from it, and turns output back into
 * comparable rows. Records are composed byte by byte at hand-written offsets and joined without
 * separators into conference files, while hub lists are made from entries as CR LF lines. Screen
 * texts stay in code page 437 bytes until dump converts them to UTF-8. No mutable state is shared,
 * so the functions can be called in whatever order a test needs.
 */
#include "scenario_data.h"

#include <algorithm>

#include "cp437_oracle.h"

namespace quillset::test {

// The name goes in as given, not cut to the record's 39 bytes: offer("Files", 4) gives "Do you
// wish to add Files as conference # 4 ? (y/n)".
std::string offer(std::string_view name, int number) {
  return "Do you wish to add " + std::string(name) + " as conference # " + std::to_string(number) +
         " ? (y/n)";
}

// The table is built at the first call and lives until the program ends, so the reference stays
// valid. Empty strings are blank rows and hold the later texts at their row numbers.
const std::vector<std::string>& errorScreen() {
  static const std::vector<std::string> rows = {
      std::string(13, ' ') + "AN ERROR HAS OCCURED",
      "",
      "",
      "   This could be caused for many reasons...",
      "",
      "   1) The Hub You Entered Does Not Exist Under That Name",
      "   2) You Entered A Security Level Greater Than 255",
      "   3) One Of The Hub Files Is Not Properly Setup",
      "",
      "   Contact LANTERN BBS If Problems Persist",
  };
  return rows;
}

// Returned by value because the numbers differ between calls. The blank after \xFE matters: a hex
// escape runs on through hex digits, so "14.4" directly behind it would be read as part of the
// escape.
std::vector<std::string> closingScreen(std::string_view dialUp1, std::string_view dialUp2) {
  const std::string indent(9, ' ');
  return {
      indent + "QuillSet v1.0 was made specifically to be  used with Tolvane",
      indent + "and the  Spitfire BBS Package  to speed up the setup of this",
      indent + "net on Spitfire BBS'.  If you do  not  like the changes this",
      indent + "program  has  made to  your Spitfire 3.5 message base,  copy",
      indent + "SFMCONF.TLV  to  SFMCONF.DAT.   Please  note  that  for this",
      indent + "program to work properly, it must be placed in your spitfire",
      indent + "home directory and  Test Files Upon Boot  must be set to yes",
      indent + "in Spitfire for the first time you use this program.",
      "",
      std::string(15, ' ') + "Contact Lantern BBS for any questions/comments",
      std::string(24, ' ') + std::string(dialUp1) + " \xFE 14.4 \xFE Node 1",
      std::string(24, ' ') + std::string(dialUp2) + " \xFE 14.4 \xFE Node 2",
      "",
  };
}

// The last, empty string counts as one of the seven rows, so removing it shifts what is compared
// after it.
const std::vector<std::string>& cnfExplanation() {
  static const std::vector<std::string> rows = {
      "Please note that this may take up to 5 minutes depending on how many",
      "Different message areas you have on your BBS",
      "",
      "This program also allows you, if you use JNet, to automatically create",
      "a .CNF file for your specific hub with very little questions. This way",
      "is much faster than manually doing it. Do you wish to make a .CNF file?",
      "",
  };
  return rows;
}

// Answers are matched to prompts by position, so a new question must go in where the program asks
// it.
const std::vector<std::string>& cnfQuestions() {
  static const std::vector<std::string> prompts = {
      "Enter your JNet work directory (e.g. E:\\TMP): ",
      "Enter your spitfire home directory (e.g. D:\\SF): ",
      "Enter the Path where .QWK 's will be received: ",
      "Enter the Path where .REP 's will be created: ",
      "What is your name? (the sysops name): ",
      "BBS Phone Number: ",
      "BBS Name: ",
      "BBS Node Number: ",
      "BBS Location (City): ",
  };
  return prompts;
}

}  // namespace quillset::test

namespace quillset::test {

namespace {

// The record as the BBS package lays it out, written down here by hand and never taken from
// the program, so that a wrong offset in the program fails the tests instead of agreeing
// with itself.
constexpr std::size_t recordSize = 128;
constexpr std::size_t securityAt = 0;
constexpr std::size_t securityCopyAt = 64;
constexpr std::size_t nameLengthAt = 3;
// 4 + 39 = 43, so the name field ends right before the '>' at 43.
constexpr std::size_t nameAt = 4;
constexpr std::size_t nameCapacity = 39;
constexpr std::size_t tagLengthAt = 112;
// 113 + 15 = 128: the tag field ends exactly with the record.
constexpr std::size_t tagAt = 113;
constexpr std::size_t tagCapacity = 15;
// The blanks between the security copy and the tag.
constexpr std::size_t blanksAt = 66;
// One past the last blank: bytes 66 to 109 are blanks, while 110 and 111 stay zero.
constexpr std::size_t blanksEnd = 110;

// The bytes a new record always carries, whatever the conference.
struct FixedByte {
  std::size_t at;
  char value;
};
// None of these offsets falls inside the security, name, blank or tag fields, so the order in
// which conferenceRecord writes them does not matter.
constexpr FixedByte fixedBytes[] = {{2, '\x01'},  {43, '>'}, {46, '\x01'},
                                    {47, '\x01'}, {48, '<'}, {51, 'c'}};

}  // namespace

// The name must fit its 39 bytes, since nothing is cut here as conferenceRecord does. "Files"
// gives length byte 5, the name at 4 to 8 and dots from 9 to 42.
std::string nameOnlyRecord(std::string_view name) {
  std::string record(recordSize, '\0');
  record[nameLengthAt] = static_cast<char>(name.size());
  record.replace(nameAt, name.size(), name);
  for (std::size_t i = nameAt + name.size(); i < nameAt + nameCapacity; ++i) record[i] = '.';
  return record;
}

std::string conferenceRecord(std::string_view name, std::string_view tag, int level, char fill) {
  // A name keeps to its 39 bytes and a tag to its 15, as the field lengths say.
  std::string record(recordSize, '\0');
  // The cast keeps the low eight bits: level 200 is stored as byte 0xC8, which reads back as 200
  // only through unsigned char.
  record[securityAt] = static_cast<char>(level);
  record[securityCopyAt] = static_cast<char>(level);
  for (const FixedByte& fixed : fixedBytes) record[fixed.at] = fixed.value;
  // The length byte counts what is kept, not what was passed: a name of 45 bytes gives 39 and
  // leaves no room for fill.
  std::size_t nameKept = std::min(name.size(), nameCapacity);
  record[nameLengthAt] = static_cast<char>(nameKept);
  for (std::size_t i = 0; i < nameCapacity; ++i) record[nameAt + i] = i < nameKept ? name[i] : fill;
  for (std::size_t i = blanksAt; i < blanksEnd; ++i) record[i] = ' ';
  std::size_t tagKept = std::min(tag.size(), tagCapacity);
  record[tagLengthAt] = static_cast<char>(tagKept);
  for (std::size_t i = 0; i < tagCapacity; ++i) record[tagAt + i] = i < tagKept ? tag[i] : ' ';
  return record;
}

std::string conferenceFile(const std::vector<std::string>& names) {
  std::string file;
  // Records follow each other with no header or separator, so the n-th name, counted from 0,
  // starts at byte n * 128.
  for (const auto& name : names) file += conferenceRecord(name, "TAG", 10);
  return file;
}

// Items are joined as they are, with no quoting, so a name that holds a comma must bring its own
// quotes. The entry {"1", "Files", "7", "T"} becomes 1,Files,7,T.
std::string hubList(std::string_view host, std::string_view tag,
                    const std::vector<HubEntry>& entries) {
  std::string list = std::string(host) + "\r\n" + std::string(tag) + "\r\n";
  for (const auto& entry : entries) {
    list += entry.securityChoice + "," + entry.name + "," + entry.hubConferenceId + "," +
            entry.tag + "\r\n";
  }
  return list;
}

}  // namespace quillset::test

namespace quillset::test {

std::string manyRecords(int count) {
  std::string file;
  // Reserving first avoids repeated copying as the file grows: 6,000 records take 768,000 bytes.
  // The count must not be negative, as the cast would make it huge.
  file.reserve(static_cast<std::size_t>(count) * 128);
  for (int i = 1; i <= count; ++i) file += conferenceRecord("Local " + std::to_string(i), "L", 10);
  return file;
}

std::string manyEntries(int count) {
  std::vector<HubEntry> entries;
  for (int i = 1; i <= count; ++i)
    entries.push_back({"1", "Hub conference " + std::to_string(i), std::to_string(i), "T"});
  return hubList("MANY", "Many conferences", entries);
}

}  // namespace quillset::test

namespace quillset::test {

// Taken by value, so dropping the trailing rows leaves the caller's list alone. {"A", "", "B", ""}
// gives "A\n\nB\n"; a row of blanks is not empty and stays.
std::string dump(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const auto& row : rows) text += oracleUtf8FromCp437(row) + "\n";
  return text;
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  // "a\n" yields one line, because start then equals the size, while "a\n\nb" yields "a", "" and
  // "b". A '\r' before the cut stays in its line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Each piece is copied into its own string, so the result may outlive the text viewed.
    result.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte tell how many bytes follow: 0xE2 >> 4 is 14, so two. A
    // continuation byte in lead position, such as 0x80, matches no case and gives -1.
    int more = byte < 0x80         ? 0
               : (byte >> 5) == 6  ? 1
               : (byte >> 4) == 14 ? 2
               : (byte >> 3) == 30 ? 3
                                   : -1;
    // The negative case must be tested first, before more is added to the unsigned i. A sequence
    // cut off by the end of the text fails here, which keeps the loop below inside the text.
    if (more < 0 || (more > 0 && i + more >= text.size())) return false;
    for (int k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += more + 1;
  }
  return true;
}

}  // namespace quillset::test
