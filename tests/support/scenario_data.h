#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's own texts, as the sysop sees them, and the files a BBS directory holds.
// Every text is code page 437 bytes.
namespace quillset::test {

inline const std::string hubPrompt = "Please Enter Hub's Name (LANTERN, RIVULET, OAKSHADE) ";
inline const std::string cnfHubPrompt =
    "Please enter your Hubs name (LANTERN, OAKSHADE, RIVULET): ";
inline const std::string breakText = "*Break*";
inline const std::string hitAnyKey = "Hit any key to return to system";
inline const std::string securityPrompt = "Conference Security? ";
inline const std::string enterYOrN = " Enter Y or N only";
inline const std::string acceptedEcho = " Y";
inline const std::string allQuestionsDone = "             OK, That's all the questions for now! ";

// "Do you wish to add <name> as conference # <number> ? (y/n)"
std::string offer(std::string_view name, int number);

// Rows 1-10 of the error screen.
const std::vector<std::string>& errorScreen();
// The lines under it after the hub name NOSUCHHUB.
inline const std::string unknownHubCause[] = {
    "quillset: no hub list named NOSUCHHUB in this directory (letter case aside)",
    "quillset: run 'quillset --check NOSUCHHUB' for the details"};
// Then, on the terminal, what that run did in a directory without SFMCONF.DAT.
inline const std::string unknownHubSummary[] = {
    "quillset: added no conferences from NOSUCHHUB",
    "quillset: SFMCONF.DAT is new: there was none before this run"};
// Rows 1-13 of the closing screen for the two dial-up numbers.
std::vector<std::string> closingScreen(std::string_view dialUp1, std::string_view dialUp2);
// The dial-up numbers the scenarios set for the closing screen.
inline constexpr const char* dialUp1 = "(555) 201-0001";
inline constexpr const char* dialUp2 = "(555) 201-0002";
// The seven lines before the configuration question.
const std::vector<std::string>& cnfExplanation();
// The nine questions, in the order asked.
const std::vector<std::string>& cnfQuestions();

}  // namespace quillset::test

namespace quillset::test {

// One 128-byte record of the conference file, laid out as the BBS package writes it: the
// security level at 0 and 64, the name field at 3 (length byte, the name kept to 39 bytes,
// then `fill`), the tag field at 112 (length byte, the tag kept to 15 bytes, blanks).
std::string conferenceRecord(std::string_view name, std::string_view tag, int level = 200,
                             char fill = '.');
// A record that holds a name and nothing else: length byte, name, '.' fill, zeros elsewhere.
std::string nameOnlyRecord(std::string_view name);
// Records of the given names, tag "TAG", level 10.
std::string conferenceFile(const std::vector<std::string>& names);
// The conference file most runs start from: Main Board, Files and Chatter.
inline const std::string threeRecords = conferenceFile({"Main Board", "Files", "Chatter"});

// The RIVULET hub list: host RIVULET, tag "Riverbank BBS, hub node", three entries in three
// layouts, CR LF line ends. Inline, so that tables of other files can use it as they start.
inline const std::string rivuletList =
    "RIVULET\r\n"
    "Riverbank BBS, hub node\r\n"
    "1,General Chat,101,GENERAL\r\n"
    "  0 , \"Sysops, Only\" , 102 , SYSOPS\r\n"
    "1\r\n"
    "Programmers Corner\r\n"
    "103\r\n"
    "CODING\r\n";

struct HubEntry {
  std::string securityChoice;
  std::string name;
  std::string hubConferenceId;
  std::string tag;
};
// A hub list with one entry per line, items separated by commas, CR LF line ends.
std::string hubList(std::string_view host, std::string_view tag,
                    const std::vector<HubEntry>& entries);

}  // namespace quillset::test

namespace quillset::test {

// A conference file of `count` records named "Local 1", "Local 2", ...
std::string manyRecords(int count);
// A hub list of `count` entries named "Hub conference 1", ... that match no local record.
std::string manyEntries(int count);

}  // namespace quillset::test

// What the program wrote, read back.
namespace quillset::test {

// Screen rows as pipe mode writes the final screen: each row's code page 437 bytes as UTF-8
// followed by "\n", trailing empty rows left out.
std::string dump(std::vector<std::string> rows);
// The text cut at each "\n"; a last line without one counts too.
std::vector<std::string> lines(std::string_view text);
bool validUtf8(std::string_view text);

}  // namespace quillset::test
