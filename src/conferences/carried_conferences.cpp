#include "conferences/carried_conferences.h"

#include <algorithm>

#include "conferences/name_finder.h"
#include "text/letter_case.h"

namespace quillset {

namespace {

std::string_view storedText(const ConferenceRecord& record, std::size_t lengthAt,
                            std::size_t capacity) {
  // A file from elsewhere may claim more than the field holds: what the field holds is all.
  const std::size_t length = std::min<std::size_t>(record.bytes[lengthAt], capacity);
  return std::string_view(reinterpret_cast<const char*>(record.bytes.data()) + lengthAt + 1,
                          length);
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool alikeApartFromCaseAndBlanks(std::string_view a, std::string_view b) {
  return sameIgnoringCase(withoutTrailingBlanks(a), withoutTrailingBlanks(b));
}

// What two texts alike apart from letter case and trailing blanks have in common.
std::string likeness(std::string_view text) {
  return upperCased(withoutTrailingBlanks(text));
}

}  // namespace

std::string_view storedTag(std::string_view tag) {
  return tag.substr(0, std::min(tag.size(), tagCapacity));
}

void CarriedConferences::keep(std::int32_t number, std::string_view name, std::string_view tag,
                              bool found) {
  Kept& kept = conferences_.emplace_back();
  kept.number = number;
  kept.found = found;
  kept.nameLength = static_cast<std::uint8_t>(std::min(name.size(), nameCapacity));
  kept.tagLength = static_cast<std::uint8_t>(std::min(tag.size(), tagCapacity));
  std::copy_n(name.begin(), kept.nameLength, kept.name.begin());
  std::copy_n(tag.begin(), kept.tagLength, kept.tag.begin());
}

void CarriedConferences::keepOnlyNear(
    const std::vector<std::pair<std::string, std::string>>& namesAndTags) {
  filtered_ = true;
  // An empty name or tag carries nothing and is like nothing, so it keeps no record.
  for (const auto& [name, tag] : namesAndTags) {
    if (std::string near = likeness(storedName(name)); !near.empty()) nearNames_.insert(near);
    if (std::string near = likeness(storedTag(tag)); !near.empty()) nearTags_.insert(near);
  }
}

void CarriedConferences::addRecord(const ConferenceRecord& record) {
  const std::int32_t number = ++recordsSeen_;
  const std::string_view name = storedText(record, nameLengthAt, nameCapacity);
  const std::string_view tag = storedText(record, tagLengthAt, tagCapacity);
  // Carrying, a near name and a like tag all need the likeness of the name or of the tag.
  if (filtered_ && !nearNames_.contains(likeness(name)) && !nearTags_.contains(likeness(tag))) {
    return;
  }
  keep(number, name, tag, true);
}

void CarriedConferences::addAccepted(std::string_view name, std::string_view tag,
                                     std::int32_t number) {
  keep(number, storedName(name), storedTag(tag), false);
}

std::vector<std::int32_t> CarriedConferences::carrying(std::string_view name) const {
  const std::string_view stored = storedName(name);
  std::vector<std::int32_t> numbers;
  // The search links nothing to an empty name, so nothing carries it.
  if (stored.empty()) return numbers;
  for (const Kept& conference : conferences_) {
    if (conference.storedName() == stored) numbers.push_back(conference.number);
  }
  return numbers;
}

std::vector<StoredConference> CarriedConferences::nearlyNamed(std::string_view name) const {
  const std::string_view stored = storedName(name);
  std::vector<StoredConference> found;
  for (const Kept& conference : conferences_) {
    const std::string_view other = conference.storedName();
    if (conference.found && other != stored && alikeApartFromCaseAndBlanks(other, stored)) {
      found.push_back({conference.number, std::string(other), std::string(conference.storedTag())});
    }
  }
  return found;
}

std::vector<StoredConference> CarriedConferences::taggedAlike(std::string_view name,
                                                              std::string_view tag) const {
  const std::string_view entryName = storedName(name);
  const std::string_view entryTag = storedTag(tag);
  std::vector<StoredConference> found;
  // An empty tag marks no conference, so it is like no other.
  if (withoutTrailingBlanks(entryTag).empty()) return found;
  for (const Kept& conference : conferences_) {
    const std::string_view other = conference.storedName();
    if (conference.found && other != entryName &&
        alikeApartFromCaseAndBlanks(conference.storedTag(), entryTag)) {
      found.push_back({conference.number, std::string(other), std::string(conference.storedTag())});
    }
  }
  return found;
}

}  // namespace quillset
