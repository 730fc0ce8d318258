#pragma once

namespace quillset {

// Whether TERM names the Linux console, which sets its cursor shape its own way.
bool onLinuxConsole();

}  // namespace quillset
