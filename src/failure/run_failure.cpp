/*
 * Turns a failed step into words and joins them with the standard message to form the exception's
 * text. The constructor and place() both go through placeOf, so what() and place() describe the
 * step alike.
 */
#include "failure/run_failure.h"

namespace quillset {

namespace {

std::string placeOf(const FailedStep& step) {
  // A step that went through a temporary is told by the temporary's name, even when the file is
  // set as well.
  const std::string& name = step.temporary.empty() ? step.file : step.temporary;
  switch (step.operation) {
    case Operation::opening:
    case Operation::openingForWriting:
      return "opening " + name;
    case Operation::reading:
      return "reading " + name;
    case Operation::writing:
      return "writing " + name;
    case Operation::closing:
      return "closing " + name;
    case Operation::examining:
      return "examining " + name;
    case Operation::truncating:
      return "truncating " + name;
    case Operation::positioning:
      return "positioning in " + name;
    case Operation::flushing:
      return "flushing " + name + " to disk";
    // Only copying, moving and linking mention the target; the steps further down that name no
    // file ignore all three names.
    case Operation::copying:
      return "copying " + name + " to " + step.target;
    case Operation::moving:
      return "moving " + name + " to " + step.target;
    case Operation::linking:
      return "linking " + name + " as " + step.target;
    case Operation::lookingFor:
      return "looking for " + name;
    case Operation::removingSecondName:
      return "removing " + name + ", a second name of a newer state";
    case Operation::readingKeyboardLine:
      return "reading a line from the keyboard";
    case Operation::readingSecurityChoice:
      return "reading a security choice";
    case Operation::buildingRecord:
      return "building a conference record";
    case Operation::numberingHubConference:
      return "numbering a hub conference";
    case Operation::countingRecords:
      return "counting the conference records";
    case Operation::writingCnfLastLines:
      return "writing the configuration file's last lines";
    case Operation::writingCnfLine:
      return "writing a configuration file";
    case Operation::running:
      return "running";
  }
  // Reached only by a value outside the enumeration. With no default in the switch, a compiler can
  // warn when a new operation lacks its words.
  return "running";
}

}  // namespace

// The base is initialised before the members, so placeOf and the joined text read step and message
// before they are moved from. Opening TOLVANE.ADD with "File not found" gives "opening
// TOLVANE.ADD: File not found"; cause and condition stay out of what().
RunFailure::RunFailure(std::string message, FailedStep step, std::string cause, Condition condition)
    : std::runtime_error(placeOf(step) + ": " + message),
      message_(std::move(message)),
      step_(std::move(step)),
      cause_(std::move(cause)),
      condition_(condition) {}

std::string RunFailure::place() const {
  return placeOf(step_);
}

}  // namespace quillset
