/*
 * Counts the records already in a conference file, then offers a hub list's entries one by one and
 * appends a record for each accepted one. Both passes share one ScanState: the review leaves its
 * counter one past the last record, which is the number the first offer gets, so it must run
 * before the offers. An offer raises the counter before asking and lowers it again on a refusal.
 * Failures travel up as exceptions, and records appended before one stay in the file.
 */
#include "conferences/review.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <utility>

#include "console/number_reader.h"
#include "failure/run_failure.h"
#include "text/letter_case.h"
#include "text/numbers.h"

namespace quillset {

namespace {

constexpr std::string_view conferenceHash = " Conference #";
constexpr std::string_view offerStart = "Do you wish to add ";
constexpr std::string_view offerMiddle = " as conference #";
constexpr std::string_view offerEnd = "? (y/n)";
constexpr std::string_view enterYOrN = " Enter Y or N only";
constexpr std::string_view acceptedEcho = " Y";
constexpr std::string_view securityPrompt = "Conference Security";
constexpr std::int32_t defaultSecurityLevel = 200;
constexpr std::string_view reviewingLabel = "Reviewing";

// A key that is not exactly one character long comes back unchanged, so it matches neither "y" nor
// "n" and the question is asked again.
Key inSmallLetters(Key key) {
  if (key.size() == 1) key[0] = lowerCased(key[0]);
  return key;
}

// Asks until the sysop answers y or n; true for y.
bool askToAdd(const std::string& name, std::int32_t number, TextScreen& screen,
              Keyboard& keyboard) {
  // A number printed after other text is followed by a blank too.
  const std::string numberText = signedNumber(number) + ' ';
  for (;;) {
    screen.setColour(colour::brightWhiteOnBlack);
    screen.printText(offerStart);
    screen.printText(name);
    screen.printText(offerMiddle);
    screen.printText(numberText);
    screen.printText(offerEnd);
    // The cursor still stands behind the question here, which lets offerEntry echo or blank on
    // that same row after the answer.
    Key key = inSmallLetters(keyboard.waitKey());
    if (key == "n") return false;
    if (key == "y") return true;
    screen.setColour(colour::blinkingLightRedOnBlack);
    screen.printLine(enterYOrN);
  }
}

}  // namespace

void failOverflow(Operation counting) {
  throw RunFailure(failure::overflow, {counting}, pastTheCounter, Condition::tooManyConferences);
}

void printStatusLine(ScanState& state, TextScreen& screen) {
  screen.moveCursor(2, 3);
  screen.printText(state.statusLabel + std::string(conferenceHash));
  // Taken between label and number: "Reviewing Conference #" fills 22 columns from column 3, so
  // the number starts in column 25, where later steps move to reprint it.
  state.numberColumn = screen.column();
  state.shownCounter = state.conferenceCounter;
  screen.printNumberLine(state.conferenceCounter);
}

void reviewConferences(ScanState& state, ConferenceFile& file, TextScreen& screen) {
  // The end shows only after a read past the last record: three records take four steps, 0 to 4,
  // and an empty file still takes one.
  do {
    scanStep(state, file, screen);
  } while (!file.atEnd());
}

void reviewConferences(ScanState& state, ConferenceFile& file, TextScreen& screen,
                       CarriedConferences& carried) {
  do {
    scanStep(state, file, screen);
    // The step past the last record reads no record.
    if (!file.atEnd()) carried.addRecord(state.buffer.record());
  } while (!file.atEnd());
}

bool KeyedOffers::accepts(const std::string& name, const std::string&, std::int32_t number) {
  return askToAdd(name, number, screen_, keyboard_);
}

std::int32_t KeyedOffers::askedLevel(const std::string&) {
  return askSecurityLevel(0, keyboard_, screen_);
}

void offerHubConferences(ScanState& state, ConferenceFile& file, HubListFile& workCopy,
                         TextScreen& screen, OfferAnswers& answers, NewOnlyOffers* newOnly,
                         const std::function<void()>& afterEachEntry) {
  // The end is tested after an entry, so a list without entries fails in the first read instead of
  // passing as empty.
  do {
    offerEntry(state, file, workCopy, screen, answers, newOnly);
    if (afterEachEntry) afterEachEntry();
  } while (!workCopy.atEndOfData());
}

void offerEntry(ScanState& state, ConferenceFile& file, HubListFile& workCopy, TextScreen& screen,
                OfferAnswers& answers, NewOnlyOffers* newOnly) {
  // The choice is converted before the other items are read, so an unusable choice fails
  // even when the entry is cut short after it.
  std::int32_t securityChoice = securityChoiceValue(workCopy.readItem());
  std::string name = workCopy.readItem();
  workCopy.readItem();  // the hub's conference id matters only to the .cnf file
  std::string tag = workCopy.readItem();

  if (newOnly != nullptr) {
    // Checked before the counter is raised, so a passed-over entry uses up no number.
    std::vector<std::int32_t> carriedAs = newOnly->carried.carrying(name);
    if (!carriedAs.empty()) {
      newOnly->passedOver.push_back({std::move(name), std::move(carriedAs)});
      return;
    }
  }

  // With three records the counter goes from 4 to 5 and the entry is offered as 4; a refusal puts
  // back 4 for the next entry.
  countOne(state.conferenceCounter, Operation::numberingHubConference);
  if (!answers.accepts(name, tag, state.conferenceCounter - 1)) {
    screen.setColour(colour::redOnBlack);
    screen.blankCurrentLine();
    state.conferenceCounter -= 1;
    return;
  }
  screen.setColour(colour::lightRedOnBlack);
  screen.printLine(acceptedEcho);
  screen.setColour(colour::brightWhiteOnBlack);

  // Name, level, tag: each is refused before the sysop is asked anything more about the
  // record, and before any of it reaches the file.
  NameField nameField = buildNameField(name);
  std::int32_t level = securityChoice != 0 ? defaultSecurityLevel : answers.askedLevel(name);
  ConferenceRecord record = buildRecord(nameField, level, tag);
  file.appendRecord(record);
  // Entered once the record is appended, so a later entry of the same name in this list is passed
  // over too.
  if (newOnly != nullptr) newOnly->carried.addAccepted(name, tag, state.conferenceCounter - 1);
}

void importHubConferences(ScanState& state, ConferenceFile& file, HubListFile& workCopy,
                          TextScreen& screen, OfferAnswers& answers, NewOnlyOffers* newOnly,
                          std::int32_t& firstOffered, const std::function<void()>& afterEachEntry) {
  screen.clearScreen();
  screen.drawStatusBox();
  state.statusLabel = reviewingLabel;
  if (newOnly != nullptr) {
    reviewConferences(state, file, screen, newOnly->carried);
  } else {
    reviewConferences(state, file, screen);
  }
  firstOffered = state.conferenceCounter;

  screen.setColour(colour::brightWhiteOnBlack);
  // The colour is set first because the cleared cells take it.
  screen.clearScreen();
  offerHubConferences(state, file, workCopy, screen, answers, newOnly, afterEachEntry);
}

std::int32_t askSecurityLevel(std::int32_t securityChoice, Keyboard& keyboard, TextScreen& screen) {
  if (securityChoice != 0) return defaultSecurityLevel;
  screen.setColour(colour::brightWhiteOnBlack);
  return keyboard.readNumber(securityPrompt);
}

}  // namespace quillset
