#include "run/file_table.h"

#include <exception>
#include <utility>

namespace quillset {

namespace {

// The slot is emptied before the file is closed, so a failing close is never retried.
template <typename File>
void closeSlot(std::optional<File>& slot) {
  if (!slot) return;
  File file = std::move(*slot);
  slot.reset();
  file.close();
}

}  // namespace

void FileTable::close(int number) {
  switch (number) {
    case 1:
      closeSlot(conferences);
      break;
    case 2:
      closeSlot(workCopy);
      break;
    case 3:
      closeSlot(cnf);
      break;
    case 4:
      closeSlot(hubList);
      break;
    default:
      break;
  }
}

void FileTable::closeAll() {
  std::exception_ptr first;
  for (int number = 1; number <= 4; ++number) {
    try {
      close(number);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace quillset
