/*
 * Starts from the default numbers and replaces each one whose environment variable is set, even to
 * an empty value.
 */
#include "run/settings.h"

#include <cstdlib>

namespace quillset {

Settings Settings::fromEnvironment() {
  Settings settings;
  if (const char* value = std::getenv("QUILLSET_DIALUP1")) settings.supportDialUp1 = value;
  if (const char* value = std::getenv("QUILLSET_DIALUP2")) settings.supportDialUp2 = value;
  return settings;
}

}  // namespace quillset
