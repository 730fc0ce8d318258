#pragma once

#include "console/text_screen.h"
#include "run/file_table.h"
#include "run/settings.h"

namespace quillset {

// The one error screen, whatever the failure; closes SFMCONF.DAT and the work copy, then ends
// the run. A failure while closing propagates to the caller (it is not trapped again).
void showErrorScreen(TextScreen& screen, FileTable& files);

// The closing information screen; then the run ends.
void showClosingScreen(TextScreen& screen, FileTable& files, const Settings& settings);

// Closes every file still open, writing out what is buffered; the screen stays as it is.
void endRun(FileTable& files);

}  // namespace quillset
