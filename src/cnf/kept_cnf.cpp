/*
 * Splits the bytes of an earlier .cnf into the lines before and after the place of its CONF=
 * lines, names the answer keys those lines lack, and writes kept lines out again. linesOf feeds
 * keptCnfLines, whose KeptCnf goes to missingAnswerLines; writeKeptLines takes one list at a time,
 * which leaves room for new CONF= lines between the halves.
 */
#include "cnf/kept_cnf.h"

#include <algorithm>

#include "cnf/cnf_keys.h"
#include "cnf/cnf_writer.h"

namespace quillset {

namespace {

constexpr char endOfData = '\x1A';

std::vector<std::string> linesOf(std::string_view bytes) {
  // Without that byte find gives npos, and substr then takes all the bytes.
  bytes = bytes.substr(0, bytes.find(endOfData));
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, end == std::string_view::npos ? end : end - start);
    // A CR on a last line without LF belongs to the text and stays.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

KeptCnf keptCnfLines(std::string_view bytes) {
  std::vector<std::string> lines = linesOf(bytes);
  auto startsWith = [](std::string_view key) {
    return [key](const std::string& line) { return line.starts_with(key); };
  };
  auto place = std::find_if(lines.begin(), lines.end(), startsWith(confKey));
  if (place == lines.end()) place = std::find_if(lines.begin(), lines.end(), startsWith(exportKey));
  KeptCnf kept;
  // Lines are sorted by position against `place`, so moving their text out does no harm.
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    if (line->starts_with(confKey)) continue;
    (line < place ? kept.before : kept.after).push_back(std::move(*line));
  }
  return kept;
}

std::vector<std::string> missingAnswerLines(const KeptCnf& kept) {
  std::vector<std::string> missing;
  for (std::string_view key : answerKeys) {
    // The key alone is enough: "SFPATH=" with nothing after it counts as held.
    auto holds = [key](const std::string& line) { return line.starts_with(key); };
    if (std::none_of(kept.before.begin(), kept.before.end(), holds) &&
        std::none_of(kept.after.begin(), kept.after.end(), holds)) {
      missing.emplace_back(key);
    }
  }
  return missing;
}

void writeKeptLines(CnfFile& cnfFile, const std::vector<std::string>& lines,
                    const HubHeader& header) {
  for (const std::string& line : lines) {
    if (line.starts_with(hostSystemKey)) {
      cnfFile.writeLine(hostSystemLine(header));
    } else if (line.starts_with(hostTagKey)) {
      cnfFile.writeLine(hostTagLine(header));
    } else {
      cnfFile.writeLine(line);
    }
  }
}

}  // namespace quillset
