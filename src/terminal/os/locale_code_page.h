#pragma once

namespace quillset {

// Whether the locale of this process (LC_ALL, LC_CTYPE, LANG) uses code page 437.
bool localeUsesCp437();

}  // namespace quillset
