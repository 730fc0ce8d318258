#pragma once

#include <ostream>
#include <string>

#include "check/report_text.h"
#include "console/cp437.h"
#include "files/file_system.h"
#include "text/printable.h"

namespace quillset {

// One of the reports a sysop can ask for instead of a run.
struct ReportRequest {
  enum class Report { check, list, backups };
  Report report = Report::check;
  std::string hubName;  // the hub list --check reads
  ReportFormat format = ReportFormat::text;
  bool newOnly = false;  // --check as a --new-only run would offer the list
};

// Prints the report asked for; writes nothing to the directory and takes no lock. Returns the
// exit status: 0 and 1 as each report defines them, 2 for a report that cannot be made.
// `mode` shows the BBS files' bytes, `encoding` escapes other outside text, for the terminal.
int runReport(const ReportRequest& request, const BbsDirectory& directory, GlyphMode mode,
              std::ostream& out, std::ostream& errors, TextEncoding encoding = TextEncoding::utf8);

}  // namespace quillset
