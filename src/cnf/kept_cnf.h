#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cnf/cnf_file.h"
#include "conferences/hub_list.h"

namespace quillset {

// An earlier <hub>.cnf whose lines a refresh keeps: every line as it stands and in its place,
// hand edits included, except the host lines, made afresh from the list, and the CONF= lines,
// replaced where they stood by those the search gives now.
struct KeptCnf {
  // The lines before the CONF= lines' place, and after it; no CONF= line among them.
  std::vector<std::string> before;
  std::vector<std::string> after;
};

// The file's lines: each ends at CR LF or LF (a last one without an end counts); the data ends
// at the physical end or at a byte 26, as for every text file the mail program reads. The
// CONF= lines' place is where the first one stood; without one, before the first line of the
// trailer (EXPORTRO=), else at the end.
KeptCnf keptCnfLines(std::string_view bytes);

// The answer lines a .cnf must hold to be kept ("WORKDIR=", "SYSOP=", ...) that `kept` lacks,
// in the order the writer writes them.
std::vector<std::string> missingAnswerLines(const KeptCnf& kept);

// Writes `lines`, each with CR LF, the host lines in their places made from `header`.
void writeKeptLines(CnfFile& cnfFile, const std::vector<std::string>& lines,
                    const HubHeader& header);

}  // namespace quillset
