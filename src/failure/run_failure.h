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

// What was being done when a failure came. The first ones concern a file; the others are
// steps of the run that name none.
enum class Operation {
  opening,
  openingForWriting,  // said as "opening" too: the plain report does not tell them apart
  reading,
  writing,
  closing,
  examining,
  truncating,
  positioning,
  flushing,
  copying,     // the file to the target
  moving,      // the file to the target
  linking,     // the file as the target
  lookingFor,  // the file in any letter case
  removingSecondName,
  readingKeyboardLine,
  readingSecurityChoice,
  buildingRecord,
  numberingHubConference,
  countingRecords,
  writingCnfLastLines,
  writingCnfLine,
  running,
};

// The conditions that are not the system's errors; `none` for a system error or a failure
// that its message says all about.
enum class Condition {
  none,
  notRegularFile,
  targetIsDirectory,
  notOpen,
  notWholeRecords,
  changedByAnotherProgram,
  oldWorkCopyKept,
  directoryNotListable,
  cutShort,
  lineTooLong,
  valueOutOfRange,
  tooManyConferences,
  inputEnded,
  letterCaseVariants,  // two entries answer to the file's name; the cause names them
};

// The step that failed and the files it concerned.
struct FailedStep {
  Operation operation = Operation::running;
  // The file as the program names it: a temporary's target, never the temporary.
  std::string file = {};
  // Where a copy, a move or a link goes.
  std::string target = {};
  // The temporary the step went through, when it went through one.
  std::string temporary = {};
};

// Every run-time failure is raised as this one type and caught only by the run's error trap.
// `message` is the standard message shown by the plain report; `cause` the operating system's
// reason or the program's when there is one.
class RunFailure : public std::runtime_error {
 public:
  RunFailure(std::string message, FailedStep step, std::string cause = {},
             Condition condition = Condition::none);

  const std::string& message() const { return message_; }
  const std::string& cause() const { return cause_; }
  Operation operation() const { return step_.operation; }
  const std::string& file() const { return step_.file; }
  const std::string& target() const { return step_.target; }
  // The temporary the step went through; empty when it went through none.
  const std::string& temporary() const { return step_.temporary; }
  Condition condition() const { return condition_; }
  // What was being done, in words (for example "opening TOLVANE.ADD"), naming a temporary
  // where the step went through one.
  std::string place() const;

 private:
  std::string message_;
  FailedStep step_;
  std::string cause_;
  Condition condition_;
};

}  // namespace quillset
