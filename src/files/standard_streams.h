#pragma once

namespace quillset {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the run
// opens later takes one of their numbers and receives what is meant for the terminal or the
// log. False when one of them could not be opened.
bool openClosedStandardStreams();

// A write to a closed pipe or past the file-size limit fails with EPIPE or EFBIG instead of
// killing the process, so the run can end with its files whole.
void makeWriteSignalsErrors();

// Standard error is the terminal standard output shows, so what is written to it lands below
// the screen (not in a log).
bool standardErrorIsTheDisplay();

}  // namespace quillset
