// The sysop's sentence for failures only a failing disk or system call brings about: each one
// provoked with the fault library in a whole run, and the lines checked as standard error
// holds them. The failures a directory and keys can provoke are in
// src/run/failure_sentences_test.cpp.

#include <gtest/gtest.h>

#include <cerrno>

#include "sweep.h"

namespace quillset::test {
namespace {

// One failure and the exact text it must leave on standard error. The scenario is held as a
// function, so each test builds its own copy when it runs. PrintTo makes gtest show the case by
// name.
struct SentenceCase {
  const char* what;
  Scenario (*scenario)();
  Fault fault;
  std::string errors;
  friend void PrintTo(const SentenceCase& c, std::ostream* out) { *out << c.what; }
};

class FaultSentence : public ::testing::TestWithParam<SentenceCase> {};

// The clean run comes first because runWithFault takes its result as the baseline. The text is
// compared whole, so an extra, missing or reordered line fails the test even when the files
// themselves show no problems.
TEST_P(FaultSentence, NamesTheFileAsTheSysopKnowsIt) {
  const SentenceCase& c = GetParam();
  TemporaryBbs directory;
  Scenario scenario = c.scenario();
  CleanRun clean = runClean(scenario, directory);
  FaultRun run = runWithFault(scenario, directory, c.fault, clean);
  EXPECT_TRUE(run.problems.empty()) << describe(run, directory);
  EXPECT_EQ(run.result.errors, c.errors);
}

// A fault given without an errno is expected to read as "Input/output error". The record counts
// follow from where the run stops: SFMCONF.DAT starts with 3 records and each write appends one,
// so a failure at the second write leaves 3 + 1 = 4, while a failing fsync comes after all three
// appends and leaves 6.
const SentenceCase sentenceCases[] = {
    {"BackupDiskFull",
     importAndConfigure,
     {"write", 1, "SFMCONF.TLV", ENOSPC},
     "quillset: the backup SFMCONF.TLV cannot be made (No space left on device); SFMCONF.DAT "
     "and every backup are as they were\n"},
    {"OlderBackupNotMovedUp",
     importAndConfigure,
     {"rename", 1, "SFMCONF.T02"},
     "quillset: the backup SFMCONF.TLV cannot be made (Input/output error); SFMCONF.DAT and "
     "every backup are as they were\n"},
    {"SecondRecordDiskFull",
     importAndConfigure,
     {"write", 2, "SFMCONF.DAT", ENOSPC},
     "quillset: SFMCONF.DAT cannot be written (No space left on device); it holds 4 records\n"},
    {"RecordsNotFlushed",
     importAndConfigure,
     {"fsync", 1, "SFMCONF.DAT"},
     "quillset: SFMCONF.DAT cannot be written (Input/output error); it holds 6 records\n"},
    {"WorkCopyNotOpened",
     importAndConfigure,
     {"open", 2, "TOLVANE.ADD"},
     "quillset: the hub list RIVULET cannot be copied for the run: Input/output error\n"
     "quillset: run 'quillset --check RIVULET' for the details\n"},
    {"ConfigurationFileDiskFull",
     importAndConfigure,
     {"write", 1, "RIVULET.cnf", ENOSPC},
     "quillset: the configuration file RIVULET.cnf cannot be written: No space left on device\n"},
    {"EarlierConfigurationFileNotKept",
     configureOverAnEarlierCnf,
     {"link", 1, "RIVULET.cnf.bak", ENOSPC},
     "quillset: the earlier configuration file RIVULET.cnf cannot be kept as RIVULET.cnf.bak (No "
     "space left on device); both are as they were\n"},
    {"BackupUnreadable",
     importAndConfigure,
     {"open", 1, "SFMCONF.TLV", EACCES},
     "quillset: the backup SFMCONF.TLV cannot be read (Permission denied); SFMCONF.DAT and "
     "every backup are as they were\n"},
};

// The case name becomes the end of the test name, as in
// Faults/FaultSentence.NamesTheFileAsTheSysopKnowsIt/BackupDiskFull, so it must be unique in the
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, FaultSentence, ::testing::ValuesIn(sentenceCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillset::test
