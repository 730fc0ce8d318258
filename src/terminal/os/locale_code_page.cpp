#include "terminal/os/locale_code_page.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "text/letter_case.h"

namespace quillset {

namespace {

std::string codesetFromName(const char* name) {
  std::string_view locale = name;
  auto dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  locale.remove_prefix(dot + 1);
  return std::string(locale.substr(0, locale.find('@')));
}

// The locale's codeset, looked at without changing the process's own locale, which the core
// relies on; empty when nothing names one.
std::string localeCodeset() {
  if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", nullptr)) {
    std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return codeset;
  }
  // Not installed: the name still says what the terminal was set up for.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return codesetFromName(value);
  }
  return {};
}

}  // namespace

bool localeUsesCp437() {
  return isCp437Codeset(localeCodeset());
}

TextEncoding localeTextEncoding() {
  std::string name;
  for (char c : localeCodeset()) {
    if (c != '-' && c != '_') name += upperCased(c);
  }
  return name == "UTF8" ? TextEncoding::utf8 : TextEncoding::eightBit;
}

}  // namespace quillset
