/*
 * Sets LC_ALL, which outranks LC_CTYPE and LANG, to sample locale names and checks the code page
 * and encoding derived from each. Each test puts the variable back, or unsets it if it was not
 * there, so that later tests see the original environment.
 */
#include "terminal/os/locale_code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quillset {
namespace {

TEST(TerminalLocale, Cp437ByTheLocaleName) {
  const char* saved = std::getenv("LC_ALL");
  // Copied because setenv may invalidate the pointer getenv returned.
  std::string keep = saved != nullptr ? saved : "";
  ::setenv("LC_ALL", "en_US.IBM437", 1);  // not installed: known by its name
  EXPECT_TRUE(localeUsesCp437());
  ::setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_FALSE(localeUsesCp437());
  if (saved != nullptr) {
    ::setenv("LC_ALL", keep.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

// Installed or not, a UTF-8 locale is told from one of a byte a character.
TEST(TerminalLocale, TextEncodingByTheLocale) {
  const char* saved = std::getenv("LC_ALL");
  std::string keep = saved != nullptr ? saved : "";
  // Names that are not installed are judged by the part after the dot: "utf8" becomes "UTF8" and
  // matches, "ISO-8859-1" becomes "ISO88591" and does not.
  const struct {
    const char* locale;
    TextEncoding encoding;
  } cases[] = {{"C.UTF-8", TextEncoding::utf8},
               {"xx_XX.utf8", TextEncoding::utf8},
               {"en_US.IBM437", TextEncoding::eightBit},
               {"xx_XX.ISO-8859-1", TextEncoding::eightBit},
               {"C", TextEncoding::eightBit}};
  for (const auto& c : cases) {
    ::setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(localeTextEncoding(), c.encoding) << c.locale;
  }
  if (saved != nullptr) {
    ::setenv("LC_ALL", keep.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace quillset
