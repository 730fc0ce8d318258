#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillset::test {

// Deterministic pseudo-random numbers, so every run of the benchmarks sees the same files.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // 0 .. bound - 1
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

 private:
  std::uint64_t state_;
};

struct Conference {
  std::string name;  // at most 39 characters
  std::string tag;   // at most 15 characters
  int securityLevel = 200;
};

// Record `index` (from 0) of a generated SFMCONF.DAT: names and tags as a BBS's message areas
// carry them ("Ham Radio Chat", "HAMRCHA"). A function of the index, so a file of a million
// records is streamed out without holding them.
Conference conferenceAt(std::size_t index, std::uint64_t seed);

// The conference's record, by the tests' own record builder, so the fixture cannot inherit
// the faults of the program's.
std::string recordBytes(const Conference& conference);

struct HubEntryText {
  std::string securityChoice;
  std::string name;
  std::string hubConferenceId;
  std::string tag;
};

struct HubListShape {
  std::string hostSystemName;
  std::string hostTag;
  std::vector<HubEntryText> entries;
};

// A hub list of `entries` conferences of which one in ten carries the name of one of the
// `records` generated records (so it finds at least that record); the others use words no
// record name holds. No item holds a comma or a quotation mark.
HubListShape makeHubList(std::size_t records, std::size_t entries, std::uint64_t seed);
std::string hubListText(const HubListShape& list);

// What the sysop types for a whole run, each byte one key: the hub name, n for every offer,
// then Y, the hub name again and nine answers (every line ended by CR); or N for the review.
std::string searchRunKeys(std::string_view hubName, std::size_t offers);
std::string reviewRunKeys(std::string_view hubName, std::size_t offers);

inline constexpr std::string_view hubName = "RIVULET";
inline constexpr std::string_view conferenceFileName = "SFMCONF.DAT";
inline constexpr std::string_view cnfFileName = "RIVULET.cnf";

// A BBS directory holding SFMCONF.DAT (records streamed to disk, never held whole) and the
// hub list file.
struct FixtureSize {
  std::size_t records = 0;
  std::size_t hubEntries = 0;
};
void writeFixture(const std::filesystem::path& directory, FixtureSize size, std::uint64_t seed);

}  // namespace quillset::test
