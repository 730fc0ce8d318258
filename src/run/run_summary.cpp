#include "run/run_summary.h"

#include <string_view>

namespace quillset {

namespace {

// A long list is cut to its first few, so the summary stays a few lines.
constexpr std::size_t mostShown = 3;

std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string andMore(std::size_t total) {
  return total > mostShown ? " and " + std::to_string(total - mostShown) + " more" : "";
}

std::string numbers(const std::vector<std::int32_t>& conferences) {
  std::string text;
  for (std::size_t i = 0; i < conferences.size() && i < mostShown; ++i) {
    if (i > 0) text += ", ";
    text += "#" + std::to_string(conferences[i]);
  }
  return text + andMore(conferences.size());
}

std::string addedLine(const RunSummary& summary) {
  if (summary.added == 0) return "added no conferences from " + summary.hubName;
  std::string line = "added " + counted(summary.added, "conference", "conferences") + " from " +
                     summary.hubName + " as #" + std::to_string(summary.firstAdded);
  if (summary.added > 1) line += "-#" + std::to_string(summary.firstAdded + summary.added - 1);
  return line;
}

std::string passedOverLine(const std::vector<PassedOver>& passedOver) {
  if (passedOver.empty()) return "passed over none: SFMCONF.DAT carried none of them";
  std::string line = "passed over " + std::to_string(passedOver.size()) + " already carried: ";
  for (std::size_t i = 0; i < passedOver.size() && i < mostShown; ++i) {
    if (i > 0) line += ", ";
    line += passedOver[i].name + " (" + numbers(passedOver[i].carriedAs) + ")";
  }
  return line + andMore(passedOver.size());
}

}  // namespace

void addSummary(const RunSummary& summary, AfterScreenLines& lines) {
  using Kind = AfterScreenLines::Kind;
  lines.add(addedLine(summary), Kind::summary);
  if (summary.passedOver) lines.add(passedOverLine(*summary.passedOver), Kind::summary);
  if (summary.backupName) {
    lines.add(*summary.backupName + " keeps SFMCONF.DAT as it was; quillset --restore undoes it",
              Kind::summary);
  } else {
    lines.add("SFMCONF.DAT is new: there was none before this run", Kind::summary);
  }
  if (!summary.cnfName) {
    lines.add("no .cnf written: the configuration was declined", Kind::summary);
    return;
  }
  std::string cnfLine = "wrote " + *summary.cnfName + " with " +
                        counted(summary.confLines, "CONF= line", "CONF= lines");
  if (summary.keptCnfName) cnfLine += "; the one it replaced is kept as " + *summary.keptCnfName;
  lines.add(cnfLine, Kind::summary);
}

}  // namespace quillset
