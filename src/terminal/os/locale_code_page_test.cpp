#include "terminal/os/locale_code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quillset {
namespace {

TEST(TerminalLocale, Cp437ByTheLocaleName) {
  const char* saved = std::getenv("LC_ALL");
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

}  // namespace
}  // namespace quillset
