/*
 * Looks for names that two or more entries of a directory answer to, and turns the first one found
 * into a RunFailure. The list builders supply names for a caller to pass in;
 * refuseLetterCaseVariants runs the search and lets spellingsText word the cause.
 */
#include "files/letter_case_variants.h"

#include "failure/run_failure.h"
#include "files/bbs_file_names.h"
#include "text/printable.h"

namespace quillset {

std::optional<LetterCaseVariants> findLetterCaseVariants(const BbsDirectory& directory,
                                                         std::span<const std::string> names) {
  for (const std::string& name : names) {
    std::vector<std::string> entries = directory.spellingsOf(name);
    // One entry is fine in whatever spelling; the search ends at the first name with more, so
    // later names are not looked up.
    if (entries.size() > 1) return LetterCaseVariants{name, std::move(entries)};
  }
  return std::nullopt;
}

std::vector<std::string> conferenceStateNames() {
  std::vector<std::string> names = {std::string(conferenceFileName)};
  for (std::string_view backup : everyBackupName) names.emplace_back(backup);
  return names;
}

std::vector<std::string> importFileNames(std::string_view hubName) {
  // Built on the conference names, so a backup added to everyBackupName is covered here too.
  std::vector<std::string> names = conferenceStateNames();
  names.emplace_back(hubName);
  return names;
}

std::vector<std::string> configurationFileNames(std::string_view cnfHubName) {
  return {std::string(cnfHubName), cnfNameFor(cnfHubName)};
}

void refuseLetterCaseVariants(const BbsDirectory& directory, std::span<const std::string> names) {
  if (std::optional<LetterCaseVariants> variants = findLetterCaseVariants(directory, names)) {
    throw RunFailure(failure::pathFileAccessError, {Operation::lookingFor, variants->name},
                     spellingsText(*variants), Condition::letterCaseVariants);
  }
}

std::string spellingsText(const LetterCaseVariants& variants) {
  std::string text;
  for (std::size_t i = 0; i < variants.entries.size(); ++i) {
    // With three entries, i = 1 adds ", " and i = 2 adds " and ", giving "R, Ri and r"; a single
    // entry gets no separator.
    if (i > 0) text += i + 1 == variants.entries.size() ? " and " : ", ";
    text += printable(variants.entries[i]);
  }
  return text;
}

}  // namespace quillset
