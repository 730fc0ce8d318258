#pragma once

namespace quillset {

// Whether TERM names the Linux kernel's virtual terminal, which sets its cursor shape its own
// way.
bool onLinuxVt();

}  // namespace quillset
