#pragma once

#include <functional>

namespace quillset::test {

// Runs `body` in a child process that has become the user nobody (a root's right) and returns
// the child's exit status, what `body` returned (0-255); -1 when the child could not become
// nobody or did not exit.
int runAsNobody(const std::function<int()>& body);

}  // namespace quillset::test
