/*
 * Makes and inspects test data: a temporary directory that lives as long as its object, the bytes
 * of conference records and hub lists, the rows of two screens, and helpers that check and split
 * text. The directory's path, set once by the constructor, is the only shared state; reset()
 * empties the directory and refills it through write(), and read() and names() report what is
 * there afterwards. The remaining functions keep no state and only turn their arguments into bytes
 * or rows.
 */
#include "bbs_files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace faults {

WorkDirectory::WorkDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qs-faults-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and path_ is
  // taken from it only after the call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

WorkDirectory::~WorkDirectory() {
  std::error_code ignored;
  // A directory left without owner write or search permission could not be emptied, so the rights
  // are added back first. Both calls take an error code because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WorkDirectory::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

std::optional<std::string> WorkDirectory::read(std::string_view name) const {
  std::error_code error;
  // A missing name and a directory both give nullopt, while an empty file gives an empty string. A
  // link is followed to its target.
  if (!std::filesystem::is_regular_file(pathOf(name), error)) return std::nullopt;
  std::ifstream in(pathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> WorkDirectory::names() const {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    found.insert(entry.path().filename().string());
  }
  return found;
}

void WorkDirectory::reset(const std::vector<std::pair<std::string, std::string>>& files) const {
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    std::filesystem::remove_all(entry.path());
  }
  // When a name is listed twice the later bytes win, since write() truncates.
  for (const auto& [name, bytes] : files) write(name, bytes);
}

// Builds one 128-byte record; bytes not set below stay zero. Name and tag are each a length byte
// followed by a padded field: "Main Board" puts 10 in byte 3, its text in bytes 4 to 13 and dots
// in 14 to 42. Longer text is cut, to 39 bytes for the name and 15 for the tag.
std::string conferenceRecord(std::string_view name, std::string_view tag, int level) {
  std::string record(128, '\0');
  record[0] = static_cast<char>(level);
  record[2] = '\x01';
  std::size_t nameKept = std::min<std::size_t>(name.size(), 39);
  record[3] = static_cast<char>(nameKept);
  for (std::size_t i = 0; i < 39; ++i) record[4 + i] = i < nameKept ? name[i] : '.';
  record[43] = '>';
  record[46] = '\x01';
  record[47] = '\x01';
  record[48] = '<';
  record[51] = 'c';
  record[64] = static_cast<char>(level);
  for (std::size_t i = 66; i < 110; ++i) record[i] = ' ';
  std::size_t tagKept = std::min<std::size_t>(tag.size(), 15);
  record[112] = static_cast<char>(tagKept);
  // The tag field runs from 113 to 127, exactly the end of the record.
  for (std::size_t i = 0; i < 15; ++i) record[113 + i] = i < tagKept ? tag[i] : ' ';
  return record;
}

std::string hubList(std::string_view host, std::string_view tag,
                    const std::vector<HubEntry>& entries) {
  std::string text = std::string(host) + "\r\n" + std::string(tag) + "\r\n";
  for (const HubEntry& e : entries) {
    // Fields are joined without quoting, so a comma inside a name would shift the fields after it.
    text += e.securityChoice + "," + e.name + "," + e.hubConferenceId + "," + e.tag + "\r\n";
  }
  return text;
}

std::vector<std::string> errorScreenRows() {
  return {
      "             AN ERROR HAS OCCURED",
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
}

std::vector<std::string> closingScreenRows() {
  // The square is code page 437 byte 0xFE, written as UTF-8 under a UTF-8 locale.
  const std::string square = "\xE2\x96\xA0";
  return {
      "         QuillSet v1.0 was made specifically to be  used with Tolvane",
      "         and the  Spitfire BBS Package  to speed up the setup of this",
      "         net on Spitfire BBS'.  If you do  not  like the changes this",
      "         program  has  made to  your Spitfire 3.5 message base,  copy",
      "         SFMCONF.TLV  to  SFMCONF.DAT.   Please  note  that  for this",
      "         program to work properly, it must be placed in your spitfire",
      "         home directory and  Test Files Upon Boot  must be set to yes",
      "         in Spitfire for the first time you use this program.",
      "",
      "               Contact Lantern BBS for any questions/comments",
      std::string(24, ' ') + dialUp1 + " " + square + " 14.4 " + square + " Node 1",
      std::string(24, ' ') + dialUp2 + " " + square + " 14.4 " + square + " Node 2",
  };
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of bytes that follow: 0xE2 >> 4 is 14, so two more
    // are expected.
    int more = byte < 0x80         ? 0
               : (byte >> 5) == 6  ? 1
               : (byte >> 4) == 14 ? 2
               : (byte >> 3) == 30 ? 3
                                   : -1;
    // The negative case is tested first, so -1 never enters the unsigned sum. A sequence cut off
    // by the end of the text fails here, before the loop below could read past it.
    if (more < 0 || (more > 0 && i + more >= text.size())) return false;
    for (int k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += more + 1;
  }
  return true;
}

// Splits at line feeds and keeps any carriage return. "a\n\nb\n" gives "a", "" and "b": a final
// line feed adds no empty row, and empty text gives no rows.
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    result.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

}  // namespace faults
