/*
 * Spells the file names derived from a hub's name and measures them against longestFileName by
 * adding up lengths, without building the strings.
 */
#include "files/bbs_file_names.h"

#include <algorithm>

namespace quillset {

namespace {

// The longest temporary for `name`: the prefix, the longest process id, the dash.
std::size_t longestTemporaryFor(std::size_t nameLength) {
  return temporaryPrefix.size() + longestProcessIdDigits + 1 + nameLength;
}

}  // namespace

std::string cnfNameFor(std::string_view hubName) {
  return std::string(hubName) + std::string(cnfExtension);
}

std::string keptCnfNameFor(std::string_view cnfName) {
  return std::string(cnfName) + std::string(cnfBackupExtension);
}

std::string keptCnfEnding() {
  return keptCnfNameFor(cnfExtension);
}

bool cnfNameTooLong(std::string_view hubName) {
  return hubName.size() + cnfExtension.size() > longestFileName;
}

bool cnfCompanionNameTooLong(std::string_view hubName) {
  const std::size_t cnf = hubName.size() + cnfExtension.size();
  const std::size_t kept = cnf + cnfBackupExtension.size();
  // The temporary for the kept name is the longest of these: 14 + 7 + 1 + 225 + 8 makes 255, so
  // 225 bytes is the longest hub name that passes.
  return std::max({kept, longestTemporaryFor(cnf), longestTemporaryFor(kept)}) > longestFileName;
}

}  // namespace quillset
