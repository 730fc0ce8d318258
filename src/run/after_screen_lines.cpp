#include "run/after_screen_lines.h"

#include "failure/printable.h"

namespace quillset {

void AfterScreenLines::add(const std::string& text, Kind kind) {
  kind_ = kind;
  lines_.push_back("quillset: " + printable(text));
}

bool AfterScreenLines::writeTo(std::ostream& out) const {
  for (const std::string& line : lines_) out << line << '\n';
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace quillset
