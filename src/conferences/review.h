#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "conferences/carried_conferences.h"
#include "conferences/conference_file.h"
#include "conferences/hub_list.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "failure/run_failure.h"

namespace quillset {

// What the review and the search share for the whole run.
struct ScanState {
  std::int32_t conferenceCounter = 0;
  std::string statusLabel;
  RecordBuffer buffer;
  // The counter the status line shows now, and the column its number starts in (0 before the
  // line was first printed): within a pass each step prints only the number again.
  std::int32_t shownCounter = 0;
  int numberColumn = 0;
};

// Why the counter cannot count on, in the words the check uses as well: it stands one past the
// last record it counted, so 2,147,483,646 is the last number it gives.
inline constexpr const char* pastTheCounter =
    "more than the run's counter can count (2,147,483,646 at most)";

// Raises RunFailure ("Overflow") for the step counting.
[[noreturn, gnu::cold]] void failOverflow(Operation counting);

// The counter numbers records in 32 bits: one more than its range would number them wrongly.
inline void countOne(std::int32_t& counter, Operation counting) {
  if (counter == std::numeric_limits<std::int32_t>::max()) [[unlikely]]
    failOverflow(counting);
  ++counter;
}

// The pass's first status line, or one after something else was printed over it.
[[gnu::cold]] void printStatusLine(ScanState& state, TextScreen& screen);

// The step's status line for the counter as it stands. It is printed for every record of
// every pass; within a pass nothing else writes its cells, so the label printed by the pass's
// first step still stands there and only the number is printed again: the screen ends exactly
// as if the whole line were. Inline, with the step: they run for every record of every pass.
inline void showScanStatus(ScanState& state, TextScreen& screen) {
  screen.setColour(14, 1);
  const bool nextInPass = state.conferenceCounter != 1 && state.numberColumn != 0 &&
                          state.numberColumn <= TextScreen::columns &&
                          state.shownCounter == state.conferenceCounter - 1;
  if (!nextInPass) [[unlikely]] {
    printStatusLine(state, screen);
    return;
  }
  screen.moveCursor(2, state.numberColumn);
  state.shownCounter = state.conferenceCounter;
  screen.printNumberLine(state.conferenceCounter);
}

// One record read, with "<label> Conference #<counter>" in the StatusBox. Raises RunFailure
// ("Overflow") rather than count past 2,147,483,647.
inline void scanStep(ScanState& state, ConferenceFile& file, TextScreen& screen) {
  countOne(state.conferenceCounter, Operation::countingRecords);
  file.readRecord(state.buffer);
  showScanStatus(state, screen);
}

// An entry a --new-only run did not offer, with the conferences that carry it.
struct PassedOver {
  std::string name;
  std::vector<std::int32_t> carriedAs;
};

// A --new-only run's offers: what the BBS carries, and the entries passed over for it.
struct NewOnlyOffers {
  CarriedConferences carried;
  std::vector<PassedOver> passedOver;
};

// Who answers the offers: the sysop at the keyboard, or the options of a run without one.
class OfferAnswers {
 public:
  virtual ~OfferAnswers() = default;
  // y or n to adding the entry, as the list gives its name and tag, as conference `number`.
  virtual bool accepts(const std::string& name, const std::string& tag, std::int32_t number) = 0;
  // The level of an accepted entry whose security choice asks for one.
  virtual std::int32_t askedLevel(const std::string& name) = 0;
};

// The sysop's answers: the question on the screen until y or n, "Conference Security".
class KeyedOffers : public OfferAnswers {
 public:
  KeyedOffers(TextScreen& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}
  bool accepts(const std::string& name, const std::string& tag, std::int32_t number) override;
  std::int32_t askedLevel(const std::string& name) override;

 private:
  TextScreen& screen_;
  Keyboard& keyboard_;
};

// Counts the existing records; leaves the counter at R + 1 and the file at its end.
void reviewConferences(ScanState& state, ConferenceFile& file, TextScreen& screen);
// The same, keeping every record's name for a --new-only run's offers.
void reviewConferences(ScanState& state, ConferenceFile& file, TextScreen& screen,
                       CarriedConferences& carried);

// Offers every entry of the work copy; appends the accepted ones to the file. With `newOnly`,
// an entry the BBS carries is read but not offered, and nothing is shown for it.
// `afterEachEntry`, when given, is called once each entry is done with, so the run can keep
// ready what a signal would leave.
void offerHubConferences(ScanState& state, ConferenceFile& file, HubListFile& workCopy,
                         TextScreen& screen, OfferAnswers& answers,
                         NewOnlyOffers* newOnly = nullptr,
                         const std::function<void()>& afterEachEntry = {});
void offerEntry(ScanState& state, ConferenceFile& file, HubListFile& workCopy, TextScreen& screen,
                OfferAnswers& answers, NewOnlyOffers* newOnly = nullptr);

// An import's conferences: the existing records reviewed under the status box, then every
// entry of the work copy (past its header) offered on a cleared screen. `firstOffered` is the
// number the first offer gets, set once the review has counted the records, so that a failure
// among the offers still tells how many were added (the counter less `firstOffered`). With
// `newOnly`, the review keeps every record's name and the offers pass over what it carries.
// `afterEachEntry` is called as offerHubConferences calls it.
void importHubConferences(ScanState& state, ConferenceFile& file, HubListFile& workCopy,
                          TextScreen& screen, OfferAnswers& answers, NewOnlyOffers* newOnly,
                          std::int32_t& firstOffered,
                          const std::function<void()>& afterEachEntry = {});

// 200 for a non-zero choice; otherwise the sysop's answer to "Conference Security".
std::int32_t askSecurityLevel(std::int32_t securityChoice, Keyboard& keyboard, TextScreen& screen);

}  // namespace quillset
