#pragma once

#include <ostream>
#include <string>

namespace quillset {

// What a run says when it finds the lock held.
inline constexpr const char* anotherRunText = "another run of quillset is using this directory";

// One run at a time per BBS directory: an exclusive flock(2) on the directory's
// .quillset.lock, held until the object goes. The lock file is made when missing and never
// deleted (deleting it would let a third run lock a new file beside a held one). flock needs
// no write access, so a lock file this user may only read still locks.
class RunLock {
 public:
  enum class State {
    held,
    takenByAnotherRun,
    refused,      // no lock can be taken here: the run must not start
    unsupported,  // the file system has no flock; the run goes on without
  };

  // Takes the lock of `directory`. Anything but `held` writes one line to `errors`.
  static RunLock take(const std::string& directory, std::ostream& errors);

  // Why a run in `directory` would be refused at the lock, as take() would word it after
  // "cannot lock this directory: "; empty when nothing in the lock's place stops it. Looks
  // without creating or locking anything.
  static std::string whyARunWouldBeRefused(const std::string& directory);
  // Whether another run holds the lock of `directory` now. Looks with a shared lock taken and
  // given back at once, so two looks never stop each other, and creates nothing.
  static bool heldByAnotherRun(const std::string& directory);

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
