/*
 * Checks the search for letter-case variants on real directories, the wording of the spellings
 * found, and the lists of names. The table of cases builds a new directory for each case, runs
 * findLetterCaseVariants on it and compares the name and the entries it reports. It needs a file
 * system that keeps names differing only in case apart.
 */
#include "files/letter_case_variants.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "failure/run_failure.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

TEST(LetterCaseVariants, FoundOnlyWhereTwoEntriesAnswerToOneName) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;  // a trailing '/' makes a directory
    std::vector<std::string> names;
    // Empty when no variants are expected; `found` is then not compared.
    std::optional<std::string> name;
    std::vector<std::string> found;
  } cases[] = {
      {"one spelling, not the program's", {"sfmconf.dat"}, {"SFMCONF.DAT"}, {}, {}},
      {"the .cnf twice",
       {"RIVULET.cnf", "rivulet.CNF"},
       {"RIVULET.cnf"},
       "RIVULET.cnf",
       {"RIVULET.cnf", "rivulet.CNF"}},
      {"neither is the program's spelling",
       {"Sfmconf.Dat", "sfmconf.dat"},
       {"SFMCONF.DAT"},
       "SFMCONF.DAT",
       {"Sfmconf.Dat", "sfmconf.dat"}},
      {"a directory counts, being an entry",
       {"SFMCONF.T01", "sfmconf.t01/"},
       {"SFMCONF.T01"},
       "SFMCONF.T01",
       {"SFMCONF.T01", "sfmconf.t01"}},
      {"three, in byte order",
       {"rivulet", "RIVULET", "Rivulet"},
       {"RIVULET"},
       "RIVULET",
       {"RIVULET", "Rivulet", "rivulet"}},
      {"the first name of the list that has them",
       {"a", "A", "b", "B"},
       {"c", "b", "a"},
       "b",
       {"B", "b"}},
      {"other names with the same letters in another order are no variants",
       {"RIVULET.cnf", "RIVULET.cnf.bak", "rivulet"},
       {"RIVULET.cnf"},
       {},
       {}},
      {"a name that names no file", {"x"}, {"", "a/b"}, {}, {}},
  };
  for (const Case& c : cases) {
    // New for each case, so that entries of an earlier one cannot count as variants.
    test::TemporaryBbs directory;
    for (const std::string& entry : c.entries) {
      if (entry.ends_with('/')) {
        // The slash is only the table's mark and is cut off: "sfmconf.t01/" makes the directory
        // sfmconf.t01.
        ASSERT_EQ(::mkdir(directory.pathOf(entry.substr(0, entry.size() - 1)).c_str(), 0755), 0);
      } else {
        directory.write(entry, "x");
      }
    }
    std::optional<LetterCaseVariants> variants =
        findLetterCaseVariants(BbsDirectory(directory.path()), c.names);
    ASSERT_EQ(variants.has_value(), c.name.has_value()) << c.what;
    // The assertion above has made sure that both are empty or both are set, so this check also
    // covers reading *c.name below.
    if (!variants) continue;
    EXPECT_EQ(variants->name, *c.name) << c.what;
    EXPECT_EQ(variants->entries, c.found) << c.what;
  }
}

TEST(LetterCaseVariants, NamedAsTheCauseLineGivesThem) {
  // The name "X" does not appear in the text, which is made from the entries alone.
  EXPECT_EQ(spellingsText({"X", {"A", "a"}}), "A and a");
  EXPECT_EQ(spellingsText({"X", {"R", "Ri", "r"}}), "R, Ri and r");
}

TEST(LetterCaseVariants, TheNamesOfAnImportAndOfAConfiguration) {
  EXPECT_EQ(importFileNames("RIVULET"),
            (std::vector<std::string>{"SFMCONF.DAT", "SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02",
                                      "SFMCONF.T03", "RIVULET"}));
  EXPECT_EQ(configurationFileNames("LANTERN"),
            (std::vector<std::string>{"LANTERN", "LANTERN.cnf"}));
}

TEST(LetterCaseVariants, AnUnlistableDirectoryIsAFailureNotAnAnswer) {
  if (::geteuid() == 0) GTEST_SKIP() << "root lists every directory";
  test::TemporaryBbs directory;
  directory.write("RIVULET.cnf", "x");
  // Write and search permission without read: files can be reached by name, but the directory
  // cannot be listed.
  ASSERT_EQ(::chmod(directory.path().c_str(), 0300), 0);
  const std::vector<std::string> names = {"rivulet.cnf"};
  // Returning nullopt here would read as "no variants", though nobody could have looked.
  EXPECT_THROW(findLetterCaseVariants(BbsDirectory(directory.path()), names), RunFailure);
  ::chmod(directory.path().c_str(), 0700);
}

}  // namespace
}  // namespace quillset
