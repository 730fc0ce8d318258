#include "conferences/carried_conferences.h"

#include <algorithm>

#include "conferences/name_finder.h"

namespace quillset {

void CarriedConferences::addRecord(const ConferenceRecord& record) {
  std::span<const std::uint8_t, nameFieldSize> field = record.nameField();
  NameField& kept = recordNames_.emplace_back();
  std::copy(field.begin(), field.end(), kept.begin());
}

void CarriedConferences::addAccepted(std::string_view name, std::int32_t number) {
  accepted_.emplace_back(std::string(storedName(name)), number);
}

std::vector<std::int32_t> CarriedConferences::carrying(std::string_view name) const {
  const std::string_view stored = storedName(name);
  std::vector<std::int32_t> numbers;
  const NameFinder finder(stored);
  for (std::size_t i = 0; i < recordNames_.size(); ++i) {
    if (finder.foundIn(recordNames_[i])) numbers.push_back(static_cast<std::int32_t>(i + 1));
  }
  for (const auto& [acceptedName, number] : accepted_) {
    if (acceptedName == stored) numbers.push_back(number);
  }
  return numbers;
}

}  // namespace quillset
