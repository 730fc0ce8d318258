#pragma once

#include <string>
#include <vector>

#include "check/hub_check.h"
#include "check/report_text.h"

namespace quillset {

// The reasons a run would end on the error screen, one line each, in the order the run meets
// them; empty when it would end on the closing screen.
std::vector<std::string> checkProblems(const HubCheck& check, GlyphMode mode);

// Notes that change no verdict (a missing SFMCONF.DAT).
std::vector<std::string> checkNotes(const HubCheck& check);

// The whole report: the header, a row per entry, the problems and the verdict.
std::string formatCheck(const HubCheck& check, GlyphMode mode);

// For scripts: a header row and a row per entry, tab-separated.
std::string formatCheckTsv(const HubCheck& check, GlyphMode mode);

}  // namespace quillset
