// A run whose answers are options against a run whose keys a sysop types, given the same
// answers: on the sample BBS's lists and on every list of the reader's fuzz corpus, the files
// left behind are the same, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/key_source.h"
#include "files/bbs_file_names.h"
#include "run/option_run.h"
#include "run/program.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

namespace fs = std::filesystem;

// In the order of test::cnfQuestions(): answer() picks by the question's index, and answersFile()
// writes one a line. Reordering them or having fewer than the questions breaks the keyed run.
const std::vector<std::string> nineAnswers = {"E:\\TMP", "D:\\SF",    "E:\\QWK",
                                              "E:\\REP", "Ada Sysop", "555-0100",
                                              "Quill",   "1:234/5",   "Riverton"};

// The sysop at the keyboard: each time the run waits, the answer to what the screen asks.
class SysopAnswering : public KeySource {
 public:
  // Keeps a reference to the screen, which must therefore outlive this object; runKeyed declares
  // the screen first.
  SysopAnswering(const TextScreen& screen, std::string hub, bool accept, bool configure)
      : screen_(screen), hub_(std::move(hub)), accept_(accept), configure_(configure) {}

  // A poll never makes up an answer; only a wait does. A key typed ahead of its question is thus
  // impossible, apart from the rest of an answer already begun.
  std::optional<Key> nextKey() override {
    if (keys_.empty()) return std::nullopt;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  // If the screen shows nothing answer() knows, the queue stays empty and the run ends as if its
  // input ran out, instead of waiting forever.
  Key awaitKey() override {
    if (keys_.empty()) answer();
    if (keys_.empty()) throw KeySourceExhausted{};
    return *nextKey();
  }
  void discardKeys() override { keys_.clear(); }
  void pause() override {}
  // With false, the program skips its closing wait for any key, which answer() has no reply to.
  bool interactive() const override { return false; }

 private:
  bool shows(std::string_view text) const {
    for (int row = 1; row <= TextScreen::rows; ++row) {
      if (screen_.rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  void type(const std::string& bytes) {
    for (char c : bytes) keys_.push_back(Key(1, c));
  }
  // The cursor's row decides first, so a prompt being asked wins over older text elsewhere on the
  // screen. The replies must match what runFromOptions sets: level 150, and the import hub again
  // for the .cnf.
  void answer() {
    const std::string row = screen_.rowText(screen_.row());
    if (row.find(test::hubPrompt) != std::string::npos) return type(hub_ + "\r");
    if (row.find("? (y/n)") != std::string::npos) return type(accept_ ? "y" : "n");
    if (row.find("Conference Security") != std::string::npos) return type("150\r");
    if (row.find(test::cnfHubPrompt) != std::string::npos) return type(hub_ + "\r");
    for (std::size_t i = 0; i < test::cnfQuestions().size(); ++i) {
      if (row.find(test::cnfQuestions()[i]) != std::string::npos) {
        return type(nineAnswers[i] + "\r");
      }
    }
    // The offer of a .cnf is recognised by a line of its explanation, looked for on every row, as
    // a last resort.
    if (shows(test::cnfExplanation()[5])) return type(configure_ ? "Y" : "N");
  }

  const TextScreen& screen_;
  std::string hub_;
  bool accept_;
  bool configure_;
  std::deque<Key> keys_;
};

std::string answersFile() {
  std::string bytes;
  for (const std::string& answer : nineAnswers) bytes += answer + "\r\n";
  return bytes;
}

// Every file of the directory but the lock, which only the option run takes in-process.
std::map<std::string, std::string> filesOf(const test::TemporaryBbs& directory) {
  std::map<std::string, std::string> files;
  for (const std::string& name : directory.names()) {
    // The file "answers" is written by runFromOptions alone, so it would always differ. An entry
    // that cannot be read still counts, under a placeholder text.
    if (name != ".quillset.lock" && name != "answers")
      files[name] = directory.read(name).value_or("<not a file>");
  }
  return files;
}

// Filled by position in the tests below: accept, newOnly, configure.
struct Answers {
  bool accept = true;  // all or none
  bool newOnly = false;
  OptionAnswers::Configure configure = OptionAnswers::Configure::file;
};

void runKeyed(const test::TemporaryBbs& directory, const std::string& hub, const Answers& a) {
  TextScreen screen(1, 1);
  // Everything but Configure::no makes the sysop say yes and type the nine answers. For
  // Configure::keep the keyed run thus types what the option run takes from the earlier .cnf.
  SysopAnswering keys(screen, hub, a.accept, a.configure != OptionAnswers::Configure::no);
  AfterScreenLines lines;
  RunOptions options;
  options.newOnly = a.newOnly;
  runProgram(screen, keys, BbsDirectory(directory.path()), Settings(), options, lines);
}

int runFromOptions(const test::TemporaryBbs& directory, const std::string& hub, const Answers& a,
                   std::string& errors) {
  RunOptions options;
  options.newOnly = a.newOnly;
  OptionAnswers answers;
  answers.hubName = hub;
  answers.accept = a.accept ? OptionAnswers::Accept::all : OptionAnswers::Accept::none;
  answers.level = 150;
  answers.configure = a.configure;
  // A relative name, which runWithOptions looks up in the BBS's directory, where the file is
  // written below whether or not this run reads it.
  answers.answersFile = "answers";
  options.answers = answers;
  directory.write("answers", answersFile());
  std::ostringstream out;
  std::ostringstream err;
  int status = runWithOptions(BbsDirectory(directory.path()), Settings(), options, out, err);
  errors = err.str();
  return status;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// Both runs on fresh copies of `files`; `before` runs first in both, as keys. The exit status
// of the option run.
int expectTheSameFiles(const Files& files, const std::string& hub, const Answers& answers,
                       const std::string& label, const Answers* before = nullptr,
                       const Files& added = {}) {
  test::TemporaryBbs keyed;
  test::TemporaryBbs fromOptions;
  keyed.reset(files);
  fromOptions.reset(files);
  // Typed in both directories, so that the compared runs start from the same state, earlier .cnf
  // and backups included.
  if (before != nullptr) {
    runKeyed(keyed, hub, *before);
    runKeyed(fromOptions, hub, *before);
  }
  // Comes after the earlier run, so a list given here replaces the one that run imported.
  for (const auto& [name, bytes] : added) {
    keyed.write(name, bytes);
    fromOptions.write(name, bytes);
  }
  // Must be taken before the option run, since it stands for the backups as they were.
  const auto backups = filesOf(fromOptions);
  runKeyed(keyed, hub, answers);
  std::string errors;
  int status = runFromOptions(fromOptions, hub, answers, errors);
  // Status 2 would mean the options were refused and no run took place. Status 1 is allowed: a
  // faulty list must leave the same files in both.
  EXPECT_NE(status, 2) << label << "\n" << errors;

  auto expected = filesOf(keyed);
  auto got = filesOf(fromOptions);
  if (!answers.accept) {
    // Accepting nothing, the option run makes no backup and moves no generation.
    for (std::string_view backup : everyBackupName) {
      // The keyed run cannot know beforehand that every offer will be declined, so it makes its
      // backup. Its backups are dropped from the expectation and those that stood before are put
      // back.
      expected.erase(std::string(backup));
      if (backups.contains(std::string(backup))) {
        expected[std::string(backup)] = backups.at(std::string(backup));
      }
    }
  }
  EXPECT_EQ(got, expected) << label << "\n" << errors;
  return status;
}

Files sampleBbs() {
  Files files;
  for (const auto& entry : fs::directory_iterator(QUILLSET_SAMPLE_BBS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), {}));
  }
  return files;
}

TEST(OptionRunAgreesWithKeyedRun, OnTheSampleBbsLists) {
  using Configure = OptionAnswers::Configure;
  // Each hub below goes through all four, which makes twelve comparisons, and each must end with
  // status 0.
  const std::vector<std::pair<const char*, Answers>> answers = {
      {"all, configured", {true, false, Configure::file}},
      {"all, declined", {true, false, Configure::no}},
      {"none, configured", {false, false, Configure::file}},
      {"new only", {true, true, Configure::file}},
  };
  for (const char* hub : {"RIVULET", "LANTERN", "OAKSHADE"}) {
    for (const auto& [what, a] : answers) {
      EXPECT_EQ(expectTheSameFiles(sampleBbs(), hub, a, std::string(hub) + ", " + what), 0);
    }
  }
}

// A .cnf the program wrote, refreshed with --configure keep after the list grew, is the one a
// keyed run typing the same answers writes.
TEST(OptionRunAgreesWithKeyedRun, KeepingTheEarlierCnfOfAGrownList) {
  Files files = sampleBbs();
  std::string grown;
  for (const auto& [name, bytes] : files) {
    if (name == "RIVULET")
      grown = bytes + "1,Tolvane Retro,110,TVRETRO\r\n0,Tolvane Art,111,TVART\r\n";
  }
  // The first run writes the .cnf from the shorter list; the second offers only the new entries
  // and rebuilds the .cnf around the kept lines.
  const Answers first{true, false, OptionAnswers::Configure::file};
  const Answers keep{true, true, OptionAnswers::Configure::keep};
  EXPECT_EQ(expectTheSameFiles(files, "RIVULET", keep, "grown, kept", &first, {{"RIVULET", grown}}),
            0);
}

TEST(OptionRunAgreesWithKeyedRun, OnEveryListOfTheReadersCorpus) {
  std::vector<fs::path> lists;
  for (const auto& entry : fs::directory_iterator(QUILLSET_HUB_LIST_CORPUS)) {
    if (entry.is_regular_file()) lists.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the order of reported failures stable.
  std::sort(lists.begin(), lists.end());
  // Stops here if the corpus is missing or nearly empty, where the loop would pass without
  // comparing much.
  ASSERT_GT(lists.size(), 100u);
  int failed = 0;
  for (const fs::path& list : lists) {
    std::ifstream in(list, std::ios::binary);
    // Two conferences already exist, so that --new-only has names to pass over when a list offers
    // them.
    const Files files = {
        {"HUB", std::string(std::istreambuf_iterator<char>(in), {})},
        {"SFMCONF.DAT", test::nameOnlyRecord("Main Board") + test::nameOnlyRecord("General Chat")}};
    for (bool newOnly : {false, true}) {
      int status = expectTheSameFiles(files, "HUB", {true, newOnly, OptionAnswers::Configure::file},
                                      list.filename().string());
      if (status == 1) ++failed;
    }
  }
  // Both kinds of end, or the agreement proves little.
  EXPECT_GT(failed, 10);
  // Each list runs twice. With 150 lists that is 300 runs, and from 11 to 289 of them must end
  // with status 1.
  EXPECT_LT(failed, 2 * static_cast<int>(lists.size()) - 10);
}

}  // namespace
}  // namespace quillset
