/*
 * Joins items into one line of text, either cut after a given number with the rest counted, or in
 * full with "and" before the last.
 */
#include "text/capped_list.h"

#include <algorithm>

namespace quillset {

std::string andMore(std::size_t total, std::size_t shown) {
  return total > shown ? " and " + std::to_string(total - shown) + " more" : "";
}

std::string cappedList(const std::vector<std::string>& items, std::size_t mostShown) {
  const std::size_t shown = std::min(items.size(), mostShown);
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += ", ";
    text += items[i];
  }
  return text + andMore(items.size(), shown);
}

std::string spokenList(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // With two items the only separator is already the last one, so no comma appears.
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::string cappedNumberList(const std::vector<std::int32_t>& numbers, std::size_t mostShown) {
  std::vector<std::string> items;
  const std::size_t shown = std::min(numbers.size(), mostShown);
  items.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) items.push_back("#" + std::to_string(numbers[i]));
  // The list passed on holds just the shown numbers, so cappedList counts no rest itself; for 15
  // numbers and 3 shown, the 12 is added here.
  return cappedList(items, shown) + andMore(numbers.size(), shown);
}

}  // namespace quillset
