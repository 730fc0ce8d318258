/*
 * Closes the run's files through closeSlot; closeAll holds the first exception back until the last
 * slot has been tried, so a failure cannot keep later files open.
 */
#include "run/file_table.h"

#include <exception>

#include "files/close_slot.h"

namespace quillset {

void FileTable::closeImportFiles() {
  closeSlot(conferences);
  closeSlot(workCopy);
}

void FileTable::closeAll() {
  std::exception_ptr first;
  auto close = [&first](auto& slot) {
    try {
      closeSlot(slot);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  };
  close(conferences);
  close(workCopy);
  close(cnf);
  close(hubList);
  if (first) std::rethrow_exception(first);
}

}  // namespace quillset
