/*
 * Builds the run's failure exception, whose what() joins place and message.
 */
#include "failure/run_failure.h"

namespace quillset {

// The base is initialised first, so it reads message and place before they are moved from.
RunFailure::RunFailure(std::string message, std::string place, std::string cause)
    : std::runtime_error(place.empty() ? message : place + ": " + message),
      message_(std::move(message)),
      place_(std::move(place)),
      cause_(std::move(cause)) {}

}  // namespace quillset
