#include "run/run_summary.h"

#include <algorithm>
#include <string_view>

#include "text/capped_list.h"
#include "text/counts.h"
#include "text/printable.h"

namespace quillset {

namespace {

// A long list is cut to its first few, so the summary stays a few lines.
constexpr std::size_t mostShown = 3;

std::string_view endWords(RunEnd end) {
  switch (end) {
    case RunEnd::finished:
      break;
    case RunEnd::breakKey:
      return " before the break";
    case RunEnd::keysRanOut:
      return " before the keys ran out";
    case RunEnd::error:
      return " before the error";
    case RunEnd::signal:
      return " before the signal";
  }
  return "";
}

std::string fromHub(const RunSummary& summary) {
  return summary.hubName.empty() ? "" : " from " + summary.hubName;
}

std::string addedLine(const RunSummary& summary) {
  if (summary.added == 0) {
    std::string line =
        "added no conferences" + fromHub(summary) + std::string(endWords(summary.end));
    // Nothing to undo, so no word of --restore: following it would undo an earlier run.
    if (!summary.changedConferenceFile()) line += "; SFMCONF.DAT unchanged";
    return line;
  }
  std::string line = "added " + counted(summary.added, "conference", "conferences") +
                     fromHub(summary) + " as #" + std::to_string(summary.firstAdded);
  if (summary.added > 1) line += "-#" + std::to_string(summary.firstAdded + summary.added - 1);
  return line + std::string(endWords(summary.end));
}

std::string passedOverLine(const std::vector<PassedOver>& passedOver) {
  if (passedOver.empty()) return "passed over none: SFMCONF.DAT carried none of them";
  // Only the few shown are spelt out: the line is made again after every offer.
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < std::min(passedOver.size(), mostShown); ++i) {
    shown.push_back(passedOver[i].name + " (" +
                    cappedNumberList(passedOver[i].carriedAs, mostShown) + ")");
  }
  return "passed over " + std::to_string(passedOver.size()) +
         " already carried: " + cappedList(shown, mostShown) +
         andMore(passedOver.size(), shown.size());
}

// What a run that ended inside the configuration left of the .cnf: every file as it was.
std::string unfinishedCnfLine(const RunSummary::UnfinishedCnf& cnf) {
  std::string left;
  if (cnf.earlier && cnf.kept) {
    left = *cnf.earlier + " and " + *cnf.kept + " are as they were";
  } else if (cnf.earlier) {
    left = *cnf.earlier + " is as it was";
  } else if (cnf.kept) {
    left = "no .cnf written, and " + *cnf.kept + " is as it was";
  } else {
    left = "no .cnf written";
  }
  return left + ": the new configuration was not finished";
}

// The check's warning on the offered row, said again of the entry accepted.
std::string tagLine(const TagWarning& warning, const RunSummary& summary) {
  std::string line = "#" + std::to_string(warning.number) + " \"" + warning.name + "\":";
  for (std::size_t i = 0; i < warning.taggedAlike.size(); ++i) {
    const StoredConference& other = warning.taggedAlike[i];
    line += (i == 0 ? " #" : ", #") + std::to_string(other.number) + " \"" + other.name + "\"";
  }
  line += (warning.taggedAlike.size() == 1 ? " has" : " have") + std::string(" this entry's tag ") +
          warning.taggedAlike.front().tag + ": if the hub renamed it, " + summary.command +
          " --restore undoes this run";
  return line;
}

}  // namespace

std::vector<std::string> summaryLines(const RunSummary& summary) {
  std::vector<std::string> lines{addedLine(summary)};
  if (summary.passedOver) lines.push_back(passedOverLine(*summary.passedOver));
  if (summary.tagWarnings) {
    for (const TagWarning& warning : *summary.tagWarnings)
      lines.push_back(tagLine(warning, summary));
  }
  if (summary.changedConferenceFile()) {
    if (summary.backupName) {
      lines.push_back(*summary.backupName + " keeps SFMCONF.DAT as it was; " + summary.command +
                      " --restore undoes it");
    } else {
      lines.push_back("SFMCONF.DAT is new: there was none before this run");
    }
  }
  if (summary.backupLeftInPlace) {
    lines.push_back(printable(*summary.backupLeftInPlace) +
                    " is not a file: left where it is, and the older backups stop below it");
  }
  if (summary.end != RunEnd::finished) {
    if (summary.unfinishedCnf) lines.push_back(unfinishedCnfLine(*summary.unfinishedCnf));
    return lines;
  }
  if (!summary.cnfName) {
    lines.push_back("no .cnf written: the configuration was declined");
    return lines;
  }
  std::string cnfLine = "wrote " + *summary.cnfName + " with " +
                        counted(summary.confLines, "CONF= line", "CONF= lines");
  if (summary.keptCnfName) cnfLine += "; the one it replaced is kept as " + *summary.keptCnfName;
  lines.push_back(cnfLine);
  return lines;
}

void addSummary(const RunSummary& summary, AfterScreenLines& lines) {
  for (const std::string& line : summaryLines(summary)) {
    lines.add(line, AfterScreenLines::Kind::summary);
  }
}

}  // namespace quillset
