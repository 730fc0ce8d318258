#include "run/run_summary.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/capped_list.h"
#include "text/counts.h"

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

std::string fromHub(const RunSummary& summary, const TerminalText& shown) {
  return summary.hubName.empty() ? "" : " from " + shown.outside(summary.hubName);
}

std::string addedLine(const RunSummary& summary, const TerminalText& shown) {
  if (summary.added == 0) {
    // How the run ended is for the lines of what it did; nothing added needs no "before", and
    // the line stays within the 80 columns the run's terminal has.
    std::string line = "added no conferences" + fromHub(summary, shown);
    // Nothing to undo, so no word of --restore: following it would undo an earlier run.
    if (!summary.changedConferenceFile()) line += "; SFMCONF.DAT unchanged";
    return line;
  }
  std::string line = "added " + counted(summary.added, "conference", "conferences") +
                     fromHub(summary, shown) + " as #" + std::to_string(summary.firstAdded);
  if (summary.added > 1) line += "-#" + std::to_string(summary.firstAdded + summary.added - 1);
  return line + std::string(endWords(summary.end));
}

std::string passedOverLine(const std::vector<PassedOver>& passedOver, const TerminalText& shown) {
  if (passedOver.empty()) return "passed over none: SFMCONF.DAT carried none of them";
  // Only the few shown are spelt out: the line is made again after every offer.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < std::min(passedOver.size(), mostShown); ++i) {
    names.push_back(shown.name(passedOver[i].name) + " (" +
                    cappedNumberList(passedOver[i].carriedAs, mostShown) + ")");
  }
  return "passed over " + std::to_string(passedOver.size()) +
         " already carried: " + cappedList(names, mostShown) +
         andMore(passedOver.size(), names.size());
}

// What a run that ended inside the configuration left of the .cnf: every file as it was.
std::string unfinishedCnfLine(const RunSummary::UnfinishedCnf& cnf, const TerminalText& shown) {
  std::string left;
  if (cnf.earlier && cnf.kept) {
    left = shown.outside(*cnf.earlier) + " and " + shown.outside(*cnf.kept) + " are as they were";
  } else if (cnf.earlier) {
    left = shown.outside(*cnf.earlier) + " is as it was";
  } else if (cnf.kept) {
    left = "no .cnf written, and " + shown.outside(*cnf.kept) + " is as it was";
  } else {
    left = "no .cnf written";
  }
  return left + ": the new configuration was not finished";
}

// The check's warning on the offered row, said again of the entry accepted.
std::string tagLine(const TagWarning& warning, const RunSummary& summary,
                    const TerminalText& shown) {
  std::string line =
      "#" + std::to_string(warning.number) + " \"" + shown.name(warning.name) + "\":";
  for (std::size_t i = 0; i < warning.taggedAlike.size(); ++i) {
    const StoredConference& other = warning.taggedAlike[i];
    line += (i == 0 ? " #" : ", #") + std::to_string(other.number) + " \"" +
            shown.name(other.name) + "\"";
  }
  line += (warning.taggedAlike.size() == 1 ? " has" : " have") + std::string(" this entry's tag ") +
          shown.name(warning.taggedAlike.front().tag) + ": if the hub renamed it, " +
          shown.outside(summary.command.with("--restore").in("{} undoes this run"));
  return line;
}

}  // namespace

std::vector<std::string> summaryLines(const RunSummary& summary, const TerminalText& shown) {
  std::vector<std::string> lines{addedLine(summary, shown)};
  if (summary.passedOver) lines.push_back(passedOverLine(*summary.passedOver, shown));
  if (summary.tagWarnings) {
    for (const TagWarning& warning : *summary.tagWarnings)
      lines.push_back(tagLine(warning, summary, shown));
  }
  if (summary.changedConferenceFile()) {
    if (summary.backupName) {
      lines.push_back(shown.outside(*summary.backupName) + " keeps SFMCONF.DAT as it was; " +
                      shown.outside(summary.command.with("--restore").in("{} undoes it")));
    } else {
      lines.push_back("SFMCONF.DAT is new: there was none before this run");
    }
  }
  if (summary.backupLeftInPlace) {
    lines.push_back(shown.outside(*summary.backupLeftInPlace) +
                    " is not a file: left where it is, and the older backups stop below it");
  }
  if (summary.end != RunEnd::finished) {
    if (summary.unfinishedCnf) lines.push_back(unfinishedCnfLine(*summary.unfinishedCnf, shown));
    return lines;
  }
  if (!summary.cnfName) {
    lines.push_back("no .cnf written: the configuration was declined");
    return lines;
  }
  std::string cnfLine = "wrote " + shown.outside(*summary.cnfName) + " with " +
                        counted(summary.confLines, "CONF= line", "CONF= lines");
  if (summary.keptCnfName) {
    cnfLine += "; the one it replaced is kept as " + shown.outside(*summary.keptCnfName);
  }
  lines.push_back(cnfLine);
  return lines;
}

void addSummary(const RunSummary& summary, AfterScreenLines& lines) {
  for (std::string& line : summaryLines(summary, lines.terminalText())) {
    lines.addShown(std::move(line), AfterScreenLines::Kind::summary);
  }
}

}  // namespace quillset
