// The earlier configuration file is never lost: the new one is written whole under a temporary
// name, and only then does the earlier one become the kept .cnf.bak and the new one take its
// place. Runs that end before that, letter-case variants and a link at the .cnf.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pipe_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

// Every offer declined, then the .cnf with nine answers.
const std::string wholeRun = "RIVULET\rnnnYRIVULET\r" + std::string(9, '\r');
// The keys end at the first of the nine questions, as when Ctrl+C is pressed there.
const std::string endsAtTheFirstQuestion = "RIVULET\rnnnYRIVULET\r";

void lay(const TemporaryBbs& directory) {
  directory.write("RIVULET", rivuletList);
  directory.write("SFMCONF.DAT", threeRecords);
}

bool anyTemporary(const TemporaryBbs& directory) {
  for (const std::string& name : directory.names()) {
    if (name.starts_with(".quillset-tmp-")) return true;
  }
  return false;
}

TEST(EarlierCnf, TwoRunsEndingBeforeTheNewOneIsWholeLeaveItAndItsCopy) {
  TemporaryBbs directory;
  lay(directory);
  ASSERT_EQ(runPiped(directory, wholeRun).status, exitedWith(0));
  const std::optional<std::string> complete = directory.read("RIVULET.cnf");
  ASSERT_TRUE(complete && complete->ends_with("ANSI=ALL\r\n"));
  directory.write("RIVULET.cnf.bak", "an older configuration\r\n");
  PipeOptions withSummary;
  withSummary.arguments = {"--summary"};
  for (int run = 1; run <= 2; ++run) {
    PipeResult result = runPiped(directory, endsAtTheFirstQuestion, withSummary);
    EXPECT_EQ(result.status, exitedWith(0)) << run << result.errors;
    EXPECT_NE(result.errors.find("quillset: RIVULET.cnf and RIVULET.cnf.bak are as they were: "
                                 "the new configuration was not finished\n"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(directory.read("RIVULET.cnf"), complete) << "after interrupted run " << run;
    EXPECT_EQ(directory.read("RIVULET.cnf.bak"), "an older configuration\r\n") << run;
    EXPECT_FALSE(anyTemporary(directory)) << run;
  }
  // The next whole run keeps the complete one.
  ASSERT_EQ(runPiped(directory, wholeRun).status, exitedWith(0));
  EXPECT_EQ(directory.read("RIVULET.cnf.bak"), complete);
}

TEST(EarlierCnf, TwoLetterCaseVariantsAreLeftAsTheyWere) {
  TemporaryBbs directory;
  lay(directory);
  directory.write("RIVULET.cnf", "WORKDIR=C:\\JNET\r\n");
  directory.write("rivulet.CNF", "unrelated contents\r\n");
  PipeResult result = runPiped(directory, wholeRun);
  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_NE(result.errors.find("RIVULET.cnf and rivulet.CNF are one name in different letter "
                               "case"),
            std::string::npos)
      << result.errors;
  EXPECT_EQ(directory.read("RIVULET.cnf"), "WORKDIR=C:\\JNET\r\n");
  EXPECT_EQ(directory.read("rivulet.CNF"), "unrelated contents\r\n");
  EXPECT_FALSE(directory.exists("RIVULET.cnf.bak"));
  EXPECT_FALSE(anyTemporary(directory));
}

TEST(EarlierCnf, ALinkAtTheCnfIsWrittenThrough) {
  TemporaryBbs directory;
  lay(directory);
  std::filesystem::create_directory(directory.pathOf("mail"));
  std::filesystem::create_symlink("mail/rivulet.cfg", directory.pathOf("RIVULET.cnf"));
  std::ofstream(directory.pathOf("mail/rivulet.cfg"), std::ios::binary) << "EARLIER=1\r\n";
  ASSERT_EQ(runPiped(directory, wholeRun).status, exitedWith(0));
  EXPECT_TRUE(std::filesystem::is_symlink(directory.pathOf("RIVULET.cnf")));
  EXPECT_TRUE(directory.read("RIVULET.cnf")->ends_with("ANSI=ALL\r\n"));
  EXPECT_EQ(directory.read("RIVULET.cnf.bak"), "EARLIER=1\r\n");
  for (const auto& entry : std::filesystem::directory_iterator(directory.pathOf("mail"))) {
    EXPECT_EQ(entry.path().filename(), "rivulet.cfg");
  }
}

}  // namespace
}  // namespace quillset::test
