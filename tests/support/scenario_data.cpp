#include "scenario_data.h"

#include <algorithm>

namespace quillset::test {

std::string offer(std::string_view name, int number) {
  return "Do you wish to add " + std::string(name) + " as conference # " + std::to_string(number) +
         " ? (y/n)";
}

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

std::string nameOnlyRecord(std::string_view name) {
  std::string record(128, '\0');
  record[3] = static_cast<char>(name.size());
  record.replace(4, name.size(), name);
  for (std::size_t i = 4 + name.size(); i < 43; ++i) record[i] = '.';
  return record;
}

std::string conferenceRecord(std::string_view name, std::string_view tag, int level) {
  // A name keeps to its 39 bytes and a tag to its 15, as the field lengths say.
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
  for (std::size_t i = 0; i < 15; ++i) record[113 + i] = i < tagKept ? tag[i] : ' ';
  return record;
}

std::string conferenceFile(const std::vector<std::string>& names) {
  std::string file;
  for (const auto& name : names) file += conferenceRecord(name, "TAG", 10);
  return file;
}

const std::string rivuletList =
    "RIVULET\r\n"
    "Riverbank BBS, hub node\r\n"
    "1,General Chat,101,GENERAL\r\n"
    "  0 , \"Sysops, Only\" , 102 , SYSOPS\r\n"
    "1\r\n"
    "Programmers Corner\r\n"
    "103\r\n"
    "CODING\r\n";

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
