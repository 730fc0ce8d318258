#include "run/run_summary.h"

#include <string_view>

#include "text/capped_list.h"
#include "text/counts.h"

namespace quillset {

namespace {

// A long list is cut to its first few, so the summary stays a few lines.
constexpr std::size_t mostShown = 3;

std::string addedLine(const RunSummary& summary) {
  if (summary.added == 0) return "added no conferences from " + summary.hubName;
  std::string line = "added " + counted(summary.added, "conference", "conferences") + " from " +
                     summary.hubName + " as #" + std::to_string(summary.firstAdded);
  if (summary.added > 1) line += "-#" + std::to_string(summary.firstAdded + summary.added - 1);
  return line;
}

std::string passedOverLine(const std::vector<PassedOver>& passedOver) {
  if (passedOver.empty()) return "passed over none: SFMCONF.DAT carried none of them";
  std::vector<std::string> items;
  for (const PassedOver& entry : passedOver) {
    items.push_back(entry.name + " (" + cappedNumberList(entry.carriedAs, mostShown) + ")");
  }
  return "passed over " + std::to_string(passedOver.size()) +
         " already carried: " + cappedList(items, mostShown);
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
