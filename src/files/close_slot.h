#pragma once

#include <optional>
#include <utility>

namespace quillset {

// Closes the file a slot holds, if any. The slot is emptied before the file is closed, so a
// close that fails is never tried again.
template <typename File>
void closeSlot(std::optional<File>& slot) {
  if (!slot) return;
  File file = std::move(*slot);
  slot.reset();
  file.close();
}

}  // namespace quillset
