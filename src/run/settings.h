#pragma once

#include <string>

namespace quillset {

// The only settings: the support system's two dial-up numbers on the closing screen.
struct Settings {
  std::string supportDialUp1 = "(555) 010-4477";
  std::string supportDialUp2 = "(555) 010-4478";

  // QUILLSET_DIALUP1 and QUILLSET_DIALUP2 override the defaults.
  static Settings fromEnvironment();
};

}  // namespace quillset
