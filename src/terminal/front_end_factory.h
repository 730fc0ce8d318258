#pragma once

#include <memory>
#include <ostream>

#include "terminal/front_end.h"

namespace quillset {

// The front end for standard input and output. Returns nullptr after writing the reason to
// `errors` when the program cannot run there (a terminal smaller than 80 x 24).
std::unique_ptr<FrontEnd> openFrontEnd(std::ostream& errors);

}  // namespace quillset
