#pragma once

namespace quillset {

// What the sysop's options change in a run.
struct RunOptions {
  // Offer only the entries the BBS does not carry yet.
  bool newOnly = false;
};

}  // namespace quillset
