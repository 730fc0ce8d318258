/*
 * Builds a .cnf in a fixed order: header lines from the hub list and the sysop's answers, a search
 * of the conference file for the names in the hub list, then three closing lines. The hub list is
 * read forward, so its header must be consumed before the search can read entries. The search
 * hands its hits to a callback, so one loop serves both writing CONF= lines and collecting them in
 * memory. In a full run the files sit in the caller's optional slots, where a failure leaves them
 * for the caller to close.
 */
#include "cnf/cnf_writer.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cnf/cnf_keys.h"
#include "conferences/name_finder.h"
#include "failure/run_failure.h"
#include "files/close_slot.h"
#include "text/numbers.h"

namespace quillset {

namespace {

constexpr std::string_view createdLine =
    "; This CNF file was created with QUILLSET v1.0 for TOLVANE";
constexpr std::string_view packLine = "PACK=PKZIP -A";
constexpr std::string_view unpackLine = "UNPACK=PKUNZIP -O";
constexpr std::string_view commentLine = ";";
constexpr std::string_view noticeLine1 =
    "; Please note that QUILLSET does not make sure that the information you";
constexpr std::string_view noticeLine2 =
    "; entered is correct. It just presumes that everything is correct.";
constexpr std::string_view exportLine = "EXPORTRO=ALL";
constexpr std::string_view reportLine = "REPORT=JNET.LOG";
constexpr std::string_view ansiLine = "ANSI=ALL";
constexpr std::string_view searchingLabel = "Searching";
constexpr const char* badFileNumber = "Bad file number";

// The status box takes rows 1 to 3, so the name stays clear of it while the scan redraws the box.
constexpr int entryNameRow = 5;

// Sizes are summed first so that one reservation is enough. The views need to live only for the
// call; the result owns its bytes.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  std::string text;
  text.reserve(length);
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

}  // namespace

std::string hostSystemLine(const HubHeader& header) {
  return joined({hostSystemKey, header.hostSystemName});
}

// An empty tag still gives the network's name, the square and a trailing blank.
std::string hostTagLine(const HubHeader& header) {
  return joined({hostTagKey, networkTag, header.hostTag});
}

void writeCnfHeader(CnfFile& cnfFile, HubListFile& hubList, const CnfAnswers& answers) {
  // Read before the first line is written, so a list that ends inside its header raises its
  // failure here. It leaves the list at its first entry.
  const HubHeader header = readHubHeader(hubList);
  cnfFile.writeLine(createdLine);
  cnfFile.writeLine(joined({workDirKey, answers.workDir}));
  cnfFile.writeLine(joined({sfPathKey, answers.sfPath}));
  cnfFile.writeLine(joined({qwkPathKey, answers.qwkPath}));
  cnfFile.writeLine(joined({repPathKey, answers.repPath}));
  cnfFile.writeLine(packLine);
  cnfFile.writeLine(unpackLine);
  cnfFile.writeLine(hostSystemLine(header));
  cnfFile.writeLine(joined({sysopKey, answers.sysopName}));
  cnfFile.writeLine(hostTagLine(header));
  // The board's pieces go in this order, not in the order they were asked.
  cnfFile.writeLine(joined({orgTagKey, networkTag, answers.bbsName, " ", answers.bbsPhone, " \xFE ",
                            answers.bbsNode, "  ", answers.bbsLocation}));
  cnfFile.writeLine(commentLine);
  cnfFile.writeLine(noticeLine1);
  cnfFile.writeLine(noticeLine2);
}

namespace {

// The search's passes, one per entry of the hub list, calling `found` with the record's number
// and the entry's hub id for every record whose name field holds the entry's name.
void searchEach(ScanState& state, HubListFile& hubList, std::optional<ConferenceFile>& conferences,
                const std::function<ConferenceFile()>& openConferences, TextScreen& screen,
                const std::function<void(std::int32_t, std::string_view)>& found) {
  // The entry is read before the end is tested, so a list with a header and no entry fails in
  // readHubEntry instead of giving no lines.
  do {
    // CONF= numbers count records from the start of the file, so each pass restarts; the first
    // step makes it 1.
    state.conferenceCounter = 0;
    screen.setColour(colour::brightWhiteOnBlack);
    screen.clearScreen();
    state.statusLabel = searchingLabel;
    screen.drawStatusBox();
    screen.setColour(colour::brightWhiteOnBlack);
    HubEntry entry = readHubEntry(hubList);
    screen.moveCursor(entryNameRow, 1);
    screen.printLine(entry.name);

    // Opened anew because the previous pass ran to the end of the file.
    conferences.emplace(openConferences());
    const NameFinder finder(entry.name);
    // The test runs after every step, the one past the last record included.
    do {
      scanStep(state, *conferences, screen);
      // The name may stand anywhere in the field and case counts: "General Chat" is also found in
      // "General Chat Archive", but "Sysops, Only" is not found in "SYSOPS, ONLY".
      if (finder.foundIn(state.buffer.record().nameField())) {
        found(state.conferenceCounter, entry.hubConferenceId);
      }
    } while (!conferences->atEnd());
    closeSlot(conferences);
  } while (!hubList.atEndOfData());
}

}  // namespace

// The list must already stand at its first entry, as writeCnfHeader leaves it. Lines are grouped
// by entry, so record numbers can go down from one line to the next.
std::int64_t searchHubConferences(ScanState& state, HubListFile& hubList, CnfFile& cnfFile,
                                  std::optional<ConferenceFile>& conferences,
                                  const std::function<ConferenceFile()>& openConferences,
                                  TextScreen& screen) {
  std::int64_t confLines = 0;
  searchEach(state, hubList, conferences, openConferences, screen,
             [&](std::int32_t number, std::string_view id) {
               writeConfLine(cnfFile, number, id);
               ++confLines;
             });
  return confLines;
}

std::vector<std::string> searchedConfLines(HubListFile& hubList,
                                           const std::function<ConferenceFile()>& openConferences) {
  // The screen the search draws on goes nowhere: only its lines are wanted.
  TextScreen screen;
  ScanState state;
  std::optional<ConferenceFile> conferences;
  std::vector<std::string> lines;
  // The header's text is dropped, but reading it moves the list to its first entry; the list must
  // therefore come in at its start.
  readHubHeader(hubList);
  searchEach(
      state, hubList, conferences, openConferences, screen,
      [&](std::int32_t number, std::string_view id) { lines.push_back(confLine(number, id)); });
  return lines;
}

// Takes lines ended by CRLF or a bare LF, and a last line with no end. The key must open the line,
// in capitals.
std::vector<std::string> confLinesOf(std::string_view cnfBytes) {
  std::vector<std::string> lines;
  while (!cnfBytes.empty()) {
    std::size_t end = cnfBytes.find('\n');
    std::string_view line = cnfBytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(confKey)) lines.emplace_back(line);
    // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (end == std::string_view::npos) break;
    cnfBytes.remove_prefix(end + 1);
  }
  return lines;
}

// The blank after the key is the number's sign place: 7 gives "CONF= 7," and -5 gives "CONF=-5,".
std::string confLine(std::int32_t conferenceCounter, std::string_view hubConferenceId) {
  return joined({confKey, signedNumber(conferenceCounter), ",", hubConferenceId});
}

void writeConfLine(CnfFile& cnfFile, std::int32_t conferenceCounter,
                   std::string_view hubConferenceId) {
  cnfFile.writeLine(confLine(conferenceCounter, hubConferenceId));
}

void writeCnfTrailer(std::optional<CnfFile>& cnfFile, std::optional<ConferenceFile>& conferences,
                     std::optional<HubListFile>& hubList) {
  // closeCnfFiles uses the slot without testing it, so an empty one has to be caught here.
  if (!cnfFile) {
    throw RunFailure(badFileNumber, {Operation::writingCnfLastLines}, {}, Condition::notOpen);
  }
  cnfFile->writeLine(exportLine);
  cnfFile->writeLine(reportLine);
  cnfFile->writeLine(ansiLine);
  closeCnfFiles(cnfFile, conferences, hubList);
}

void closeCnfFiles(std::optional<CnfFile>& cnfFile, std::optional<ConferenceFile>& conferences,
                   std::optional<HubListFile>& hubList) {
  closeSlot(conferences);
  // The commit waits until the last line is written; a run that fails earlier never gets here, and
  // the earlier .cnf stays in place.
  cnfFile->commit();
  closeSlot(cnfFile);
  closeSlot(hubList);
}

}  // namespace quillset
