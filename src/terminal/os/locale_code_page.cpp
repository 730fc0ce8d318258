#include "terminal/os/locale_code_page.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace quillset {

namespace {

std::string codesetFromName(const char* name) {
  std::string_view locale = name;
  auto dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  locale.remove_prefix(dot + 1);
  return std::string(locale.substr(0, locale.find('@')));
}

}  // namespace

bool localeUsesCp437() {
  // The locale is looked at without changing the process's own, which the core relies on.
  if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", nullptr)) {
    bool cp437 = isCp437Codeset(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return cp437;
  }
  // Not installed: the name still says what the terminal was set up for.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return isCp437Codeset(codesetFromName(value));
  }
  return false;
}

}  // namespace quillset
