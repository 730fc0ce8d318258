#pragma once

#include <ostream>
#include <string>

namespace quillset {

// One run at a time per BBS directory: an exclusive flock(2) on the directory's
// .quillset.lock, held until the object goes. The lock file is made when missing and never
// deleted (deleting it would let a third run lock a new file beside a held one).
class RunLock {
 public:
  enum class State {
    held,
    takenByAnotherRun,
    unavailable,  // the lock could not be taken for another reason; the run goes on without
  };

  // Takes the lock of `directory`. Anything but `held` writes one line to `errors`.
  static RunLock take(const std::string& directory, std::ostream& errors);

  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&&) = delete;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock();

  State state() const { return state_; }

 private:
  RunLock(int descriptor, State state) : descriptor_(descriptor), state_(state) {}

  int descriptor_;
  State state_;
};

}  // namespace quillset
