/*
 * Tests the search for a name in a 40-byte name field, first on a table of chosen fields and then
 * against a plain substring search on random ones. Both go through nameFound, which sets up a new
 * NameFinder for each call. The search has an SSE2 and a portable path, chosen when compiling, so
 * one build tests one path; the check below stops a build that asks for the portable path and gets
 * the other.
 */
#include "conferences/name_finder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "case_name.h"

#if defined(QUILLSET_PORTABLE_NAME_SEARCH) && defined(QUILLSET_NAME_SEARCH_SSE2)
#error "the portable build of these tests takes the SSE2 branch"
#endif

namespace quillset {
namespace {

// A name field as a record stores it: length byte, the name, `fill` up to 40 bytes.
std::string stored(std::string_view name, char fill = '\x2E') {
  // The length byte and at most 39 bytes of name make 40, so a long name is cut and gets no fill.
  // "General Chat" gives 0x0C, its 12 letters and 27 fill bytes.
  std::string field(1, static_cast<char>(name.size()));
  field.append(name.substr(0, 39));
  field.resize(40, fill);
  return field;
}

struct NameCase {
  const char* what;
  std::string name;
  std::string field;  // 40 bytes
  bool found;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.what;
}

class NameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTest, LooksForTheNameInAllFortyBytes) {
  const NameCase& c = GetParam();
  // Must stop the test, as the copy below would write past the array if the field were longer.
  ASSERT_EQ(c.field.size(), 40u);
  std::array<std::uint8_t, nameFieldSize> field{};
  std::copy(c.field.begin(), c.field.end(), field.begin());
  EXPECT_EQ(nameFound(c.name, field), c.found);
}

// Longer than the field itself, so NameFinder sets no possible start and finds nothing, even
// though the first 39 letters are there.
const std::string fortyNine = "Programmers Corner, Archive of the Year, Part Two";

// The near miss needs the loop over candidates: in "aaab" the prefix "aa" stands at 0 and 1, the
// third byte fails at 0, and only the second try matches. "Zz" stands at 38, the last start
// possible for two bytes (40 - 2).
INSTANTIATE_TEST_SUITE_P(
    Fields, NameTest,
    ::testing::Values(
        // One entry, several records.
        NameCase{"whole name", "General Chat", stored("General Chat"), true},
        NameCase{"inside a longer name", "General Chat", stored("General Chat Archive"), true},
        NameCase{"another name", "General Chat", stored("Main Board"), false},
        NameCase{"last byte differs", "General Chaz", stored("General Chat"), false},
        // One record, several entries.
        NameCase{"start of the name", "General", stored("General Chat"), true},
        NameCase{"end of the name", "Chat", stored("General Chat"), true},
        NameCase{"middle of the name", "ral C", stored("General Chat"), true},
        // Byte for byte.
        NameCase{"letter case differs", "Sysops, Only", stored("SYSOPS, ONLY"), false},
        NameCase{"partly in the dot fill", "Chat..", stored("General Chat"), true},
        NameCase{"partly in another fill", "Chat..", stored("General Chat", '\0'), false},
        NameCase{"the length byte",
                 "\x0C"
                 "General",
                 stored("General Chat"), true},
        NameCase{"another length byte",
                 "\x0D"
                 "General",
                 stored("General Chat"), false},
        NameCase{"all forty bytes", stored("General Chat"), stored("General Chat"), true},
        NameCase{"forty-one bytes", stored("General Chat") + ".", stored("General Chat"), false},
        NameCase{"a name cut to 39 in the record", fortyNine, stored(fortyNine), false},
        NameCase{"the field's last bytes", "Zz", std::string(38, 'a') + "Zz", true},
        NameCase{"a near miss before the match", "aab", "aaab" + std::string(36, '.'), true},
        // The read past the last record and the empty name.
        NameCase{"any name in zeros", "General Chat", std::string(40, '\0'), false},
        NameCase{"empty name in a record", "", stored("General Chat"), false},
        NameCase{"empty name in zeros", "", std::string(40, '\0'), false}),
    [](const auto& info) { return test::caseName(info.param.what); });

// The search over the field is done a block of bytes at a time; it must agree with a plain
// substring search everywhere in the field, at both ends and for every name length.
TEST(NameTestAgreement, AgreesWithAPlainSearchOnRandomFields) {
  std::uint32_t state = 2024;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  const std::string alphabet = "ab\x2E\x00\xFE";
  for (int round = 0; round < 20000; ++round) {
    std::array<std::uint8_t, nameFieldSize> field{};
    for (auto& byte : field) byte = static_cast<std::uint8_t>(alphabet[next() % alphabet.size()]);
    // From 1 to 41 bytes. Length 41 can never fit. Length 0 is left out because find() reports an
    // empty name as found, while nameFound says it is not.
    std::string name(1 + next() % 41, '\0');
    for (auto& c : name) c = alphabet[next() % 3];
    std::string_view haystack(reinterpret_cast<const char*>(field.data()), field.size());
    bool expected = haystack.find(name) != std::string_view::npos;
    ASSERT_EQ(nameFound(name, field), expected) << "round " << round << " name " << name;
  }
}

}  // namespace
}  // namespace quillset
