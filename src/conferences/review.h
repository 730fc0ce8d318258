#pragma once

#include <cstdint>
#include <string>

#include "conferences/conference_file.h"
#include "conferences/hub_list.h"
#include "console/keyboard.h"
#include "console/text_screen.h"

namespace quillset {

// What the review and the search share for the whole run.
struct ScanState {
  std::int32_t conferenceCounter = 0;
  std::string statusLabel;
  RecordPieces pieces;
  // The counter the status line shows now, and the column its number starts in (0 before the
  // line was first printed): within a pass each step prints only the number again.
  std::int32_t shownCounter = 0;
  int numberColumn = 0;
};

// One record read, with "<label> Conference #<counter>" in the StatusBox. Raises RunFailure
// ("Overflow") rather than count past 2,147,483,647.
void scanStep(ScanState& state, ConferenceFile& file, TextScreen& screen);
// The step's status line for the counter as it stands.
void showScanStatus(ScanState& state, TextScreen& screen);

// Counts the existing records; leaves the counter at R + 1 and the file at its end.
void reviewConferences(ScanState& state, ConferenceFile& file, TextScreen& screen);

// Offers every entry of the work copy; appends the accepted ones to the file.
void offerHubConferences(ScanState& state, ConferenceFile& file, HubListFile& workCopy,
                         TextScreen& screen, Keyboard& keyboard);
void offerEntry(ScanState& state, ConferenceFile& file, HubListFile& workCopy, TextScreen& screen,
                Keyboard& keyboard);

// 200 for a non-zero choice; otherwise the sysop's answer to "Conference Security".
std::int32_t askSecurityLevel(std::int32_t securityChoice, Keyboard& keyboard, TextScreen& screen);

}  // namespace quillset
