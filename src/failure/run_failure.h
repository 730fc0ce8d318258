#pragma once

#include <stdexcept>
#include <string>

namespace quillset {

// The system's standard messages for run-time failures.
namespace failure {
inline constexpr const char* fileNotFound = "File not found";
inline constexpr const char* inputPastEnd = "Input past end";
inline constexpr const char* diskFull = "Disk full";
inline constexpr const char* overflow = "Overflow";
inline constexpr const char* illegalFunctionCall = "Illegal function call";
inline constexpr const char* stringTooLong = "String too long";
inline constexpr const char* pathFileAccessError = "Path/File access error";
inline constexpr const char* badFileName = "Bad file name";
inline constexpr const char* deviceIoError = "Device I/O error";
inline constexpr const char* outOfMemory = "Out of memory";
}  // namespace failure

// Every run-time failure is raised as this one type and caught only by the run's error trap.
// `message` is the standard message shown by the plain report; `place` says what was being done
// (for example "opening TOLVANE.ADD"), `cause` the operating system's reason when there is one.
class RunFailure : public std::runtime_error {
 public:
  RunFailure(std::string message, std::string place, std::string cause = {});

  const std::string& message() const { return message_; }
  const std::string& place() const { return place_; }
  const std::string& cause() const { return cause_; }

 private:
  std::string message_;
  std::string place_;
  std::string cause_;
};

}  // namespace quillset
