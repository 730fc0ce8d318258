#pragma once

// Holds the program's reads of one file at a gate of the fault interposer, so that a test can
// look at the screens of a review or a search in progress however fast the machine is.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "process.h"
#include "temporary_bbs.h"

namespace quillset::test {

class TerminalSession;

class ReadGate {
 public:
  // Every read of the `opening`th opening of `fileName` (a name ending), and of every later
  // opening, waits at the gate.
  ReadGate(std::string fileName, int opening);
  ~ReadGate();
  ReadGate(const ReadGate&) = delete;
  ReadGate& operator=(const ReadGate&) = delete;

  // What the program's environment needs for the gate; `directory` is the BBS directory.
  Environment environment(const TemporaryBbs& directory) const;

  // How many times a read has come to the gate so far.
  int timesHeld() const;
  // Lets the read waiting at the gate (or the next one to come) through.
  void pass();
  int passes() const { return passes_; }
  // Lets every read through from now on.
  void openForGood();

 private:
  std::filesystem::path directory_;
  std::string fileName_;
  int opening_;
  int fifo_ = -1;
  int passes_ = 0;
};

// Lets the held reads through one at a time until `condition` holds, checked at every frame.
// Every read is held, so when this returns true the program has not got past the next read.
bool passUntil(TerminalSession& session, ReadGate& gate, const std::function<bool()>& condition,
               std::chrono::milliseconds bound = defaultBound);

}  // namespace quillset::test
