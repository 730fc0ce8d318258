// The terminal key decoder on arbitrary bytes. Input layout: byte 0 holds flags (bit 0: a
// cursor report is expected, bit 1: code page 437 input), byte 1 the number n of read
// descriptions that follow, then n bytes each giving a read's length (low four bits, plus 1)
// and whether the Escape gap passes after it (bit 7); the rest is what the terminal sends.
// Every key is one of the PC keyboard's; reads of any size give the keys of one big read;
// and a passing Escape gap splits the stream into parts that decode on their own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key.h"
#include "fuzz_check.h"
#include "terminal/protocol/key_decoder.h"

namespace {

using quillset::Key;
using quillset::KeyDecoder;
using quillset::fuzz::require;

bool between(std::uint8_t code, int first, int last) {
  return code >= first && code <= last;
}

// The extended codes of the PC keyboard's table.
bool isPcExtended(std::uint8_t code) {
  return code == 3 || code == 15 || between(code, 16, 25) || between(code, 30, 38) ||
         between(code, 44, 50) || between(code, 59, 68) || between(code, 71, 73) || code == 75 ||
         code == 77 || between(code, 79, 83) || between(code, 84, 113) || between(code, 114, 119) ||
         between(code, 120, 131) || code == 132 || between(code, 133, 140);
}

struct Decoded {
  std::vector<Key> keys;
  std::vector<std::pair<int, int>> reports;
  bool attributes = false;
  bool operator==(const Decoded&) const = default;
};

void drain(KeyDecoder& decoder, Decoded& out) {
  while (std::optional<Key> key = decoder.takeKey()) out.keys.push_back(*key);
  if (auto report = decoder.replies().takeCursorReport())
    out.reports.emplace_back(report->row, report->column);
}

// Feeds the parts in turn; after each part the Escape gap passes, which matters only where
// a sequence is pending then. `honoured`, when given, gets the parts joined up to each gap
// that did end a pending sequence.
Decoded decode(const std::vector<std::vector<std::string_view>>& parts, bool expectReport,
               quillset::InputEncoding encoding, std::vector<std::string>* honoured = nullptr) {
  KeyDecoder decoder(encoding);
  if (expectReport) decoder.replies().expect();
  Decoded out;
  std::string sinceGap;
  for (const auto& reads : parts) {
    for (std::string_view read : reads) {
      decoder.feed(read);
      sinceGap.append(read);
      drain(decoder, out);
    }
    if (decoder.pending()) {
      decoder.timeout();
      if (honoured != nullptr) honoured->push_back(std::exchange(sinceGap, {}));
    }
    require(!decoder.pending(), "nothing is pending once the Escape gap has passed");
    drain(decoder, out);
  }
  if (honoured != nullptr && !sinceGap.empty()) honoured->push_back(sinceGap);
  out.attributes = decoder.replies().attributesAnswered();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool expectReport = (data[0] & 1) != 0;
  const auto encoding =
      (data[0] & 2) != 0 ? quillset::InputEncoding::cp437 : quillset::InputEncoding::utf8;
  std::size_t reads = data[1];
  if (2 + reads > size) return 0;
  const std::uint8_t* plan = data + 2;
  std::string_view bytes(reinterpret_cast<const char*>(data + 2 + reads), size - 2 - reads);

  // The same bytes as one read, then in the planned reads with the gaps where planned.
  Decoded whole = decode({{bytes}}, expectReport, encoding);
  std::vector<std::vector<std::string_view>> split(1);
  std::vector<std::vector<std::string_view>> gapped(1);
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    std::uint8_t step = reads == 0 ? 0 : plan[i % reads];
    std::size_t length = std::min<std::size_t>((step & 15) + 1, bytes.size() - at);
    split.back().push_back(bytes.substr(at, length));
    gapped.back().push_back(bytes.substr(at, length));
    at += length;
    if ((step & 0x80) != 0) gapped.emplace_back();
  }

  for (const Key& key : whole.keys) {
    bool plain = key.size() == 1 && key[0] != '\0';
    bool extended = key.size() == 2 && key[0] == '\0' && isPcExtended(quillset::keyCode(key));
    require(plain || extended, "every key is one of the PC keyboard's");
  }
  require(decode(split, expectReport, encoding) == whole,
          "reads of any size give the keys of one read");

  // A gap that ends a pending sequence starts the decoding afresh: each part between such
  // gaps decodes as if the terminal had sent it alone (a cursor report is expected only until
  // the first one arrives, so those inputs are left out of this comparison).
  if (!expectReport) {
    std::vector<std::string> honoured;
    Decoded gappedKeys = decode(gapped, false, encoding, &honoured);
    Decoded parts;
    for (const std::string& part : honoured) {
      Decoded alone = decode({{part}}, false, encoding);
      parts.keys.insert(parts.keys.end(), alone.keys.begin(), alone.keys.end());
    }
    require(gappedKeys.keys == parts.keys, "a passing Escape gap starts the decoding afresh");
  }
  return 0;
}
