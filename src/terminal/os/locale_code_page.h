#pragma once

#include "text/printable.h"

namespace quillset {

// Whether the locale of this process (LC_ALL, LC_CTYPE, LANG) uses code page 437.
bool localeUsesCp437();

// How a terminal set up for that locale takes bytes: UTF-8, or one byte a character (code
// page 437, the Latin ones, and ASCII alike).
TextEncoding localeTextEncoding();

}  // namespace quillset
