#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cnf/cnf_file.h"
#include "cnf/questionnaire.h"
#include "conferences/conference_file.h"
#include "conferences/hub_list.h"
#include "conferences/review.h"
#include "console/text_screen.h"

namespace quillset {

// The lines that name the hub, made from the list's header.
std::string hostSystemLine(const HubHeader& header);
std::string hostTagLine(const HubHeader& header);

// Reads the hub list's header and writes lines 1-14.
void writeCnfHeader(CnfFile& cnfFile, HubListFile& hubList, const CnfAnswers& answers);

// One pass over SFMCONF.DAT per entry of the hub list, writing a CONF= line for every record
// whose name field holds the entry's name. `conferences` is the run's slot for SFMCONF.DAT,
// filled by `openConferences` for each pass and emptied after it. Returns how many CONF= lines
// it wrote.
std::int64_t searchHubConferences(ScanState& state, HubListFile& hubList, CnfFile& cnfFile,
                                  std::optional<ConferenceFile>& conferences,
                                  const std::function<ConferenceFile()>& openConferences,
                                  TextScreen& screen);

void writeConfLine(CnfFile& cnfFile, std::int32_t conferenceCounter,
                   std::string_view hubConferenceId);
// "CONF= 7,113": the line for record 7 and hub id 113.
std::string confLine(std::int32_t conferenceCounter, std::string_view hubConferenceId);

// The CONF= lines the search gives for the hub list on SFMCONF.DAT as `openConferences` opens
// it, in the order a .cnf holds them, without a screen or a file. Raises RunFailure as the
// search does.
std::vector<std::string> searchedConfLines(HubListFile& hubList,
                                           const std::function<ConferenceFile()>& openConferences);
// The CONF= lines of a .cnf's bytes, in order, each without its line end.
std::vector<std::string> confLinesOf(std::string_view cnfBytes);

// The last three lines; then SFMCONF.DAT, the .cnf file and the hub list are closed, in that
// order.
void writeCnfTrailer(std::optional<CnfFile>& cnfFile, std::optional<ConferenceFile>& conferences,
                     std::optional<HubListFile>& hubList);
// SFMCONF.DAT, the .cnf file and the hub list closed, in that order.
void closeCnfFiles(std::optional<CnfFile>& cnfFile, std::optional<ConferenceFile>& conferences,
                   std::optional<HubListFile>& hubList);

}  // namespace quillset
