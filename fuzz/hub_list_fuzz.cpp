// The hub list reader on arbitrary bytes: a pass ends normally or on RunFailure, never on
// anything else; every line and item stays within the longest text; and the bytes after the
// first byte 26 never change what is read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "conferences/hub_list.h"
#include "failure/run_failure.h"
#include "fuzz_check.h"

namespace {

using quillset::fuzz::require;

struct Pass {
  quillset::HubHeader header;
  std::vector<quillset::HubEntry> entries;
  std::size_t itemsRead = 0;
  bool failed = false;
  std::string message;
  bool operator==(const Pass&) const = default;
};

void checkText(const std::string& text) {
  require(text.size() <= quillset::HubListFile::maxTextLength, "a text within 32,766 bytes");
  require(text.find('\0') == std::string::npos, "byte 0 is dropped");
  require(text.find('\x1A') == std::string::npos, "byte 26 ends the data");
}

// Both passes of the program read this way: the header, then entries until the end test.
Pass readPass(std::string bytes) {
  Pass pass;
  const std::size_t size = bytes.size();
  const std::size_t dataEnd = std::min(bytes.find('\x1A'), size);
  quillset::HubListFile file(std::make_unique<quillset::StringByteSource>(std::move(bytes)), "HUB");
  try {
    pass.header = quillset::readHubHeader(file);
    checkText(pass.header.hostSystemName);
    checkText(pass.header.hostTag);
    do {
      quillset::HubEntry entry;
      for (std::string* item :
           {&entry.securityChoice, &entry.name, &entry.hubConferenceId, &entry.tag}) {
        const std::size_t usedBefore = file.bytesUsed();
        *item = file.readItem();
        checkText(*item);
        ++pass.itemsRead;
        // What a read uses up is counted forward only and never past the data.
        require(file.bytesUsed() > usedBefore, "an item uses up bytes");
        require(file.bytesUsed() <= dataEnd, "no byte used past the data");
        // Every item uses up at least one byte, so a pass always comes to an end.
        require(pass.itemsRead <= size, "each item uses up a byte");
      }
      pass.entries.push_back(std::move(entry));
    } while (!file.atEndOfData());
    require(file.atEndOfData(), "the end test reads nothing away");
  } catch (const quillset::RunFailure& failure) {
    pass.failed = true;
    pass.message = failure.message();
  }
  return pass;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Pass whole = readPass(bytes);
  if (whole.failed) {
    require(whole.message == quillset::failure::inputPastEnd ||
                whole.message == quillset::failure::stringTooLong,
            "a reading failure is past the end or a too long text");
  }
  std::size_t mark = bytes.find('\x1A');
  if (mark != std::string::npos) {
    require(readPass(bytes.substr(0, mark)) == whole, "nothing after byte 26 is read");
  }
  return 0;
}
