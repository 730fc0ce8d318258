// Two pipe runs started together in one directory, 100 times: whichever gets the lock runs
// to its end and every record it accepted is in SFMCONF.DAT; the other is either refused at
// once (status 1, the one line on standard error, nothing touched) or, when the first was
// already done, runs after it. Never do the two interleave.

#include <gtest/gtest.h>

#include <iostream>
#include <thread>

#include "child_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

struct Racer {
  std::string hubName;
  std::string hub;
  std::string records;  // what it appends when it runs
  std::string keys;
};

Racer racer(const std::string& hubName, int entries) {
  Racer r;
  r.hubName = hubName;
  std::vector<HubEntry> list;
  for (int i = 0; i < entries; ++i) {
    std::string name = hubName + " Area " + std::to_string(i);
    std::string tag = hubName.substr(0, 3) + std::to_string(i);
    list.push_back({"1", name, std::to_string(i), tag});
    r.records += conferenceRecord(name, tag, 200);
  }
  r.hub = hubList(hubName, hubName + " hub", list);
  r.keys = hubName + "\r" + std::string(static_cast<std::size_t>(entries), 'y') + "N";
  return r;
}

TEST(RunLockRace, TwoPipeRunsNeverInterleave) {
  const std::string refusal = "quillset: another run of quillset is using this directory\n";
  const std::string original =
      conferenceRecord("Main Board", "TAG", 10) + conferenceRecord("Files", "TAG", 10);
  const Racer racers[2] = {racer("RIVULET", 3), racer("OAKSHADE", 5)};
  int refused = 0;
  int oneAfterTheOther = 0;

  for (int trial = 0; trial < 100; ++trial) {
    TemporaryBbs directory;
    directory.reset({{"SFMCONF.DAT", original},
                     {racers[0].hubName, racers[0].hub},
                     {racers[1].hubName, racers[1].hub}});
    ChildResult results[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
      threads[i] = std::thread([&, i] {
        ChildOptions options;
        options.directory = directory.path();
        options.input = racers[i].keys;
        results[i] = runChild(options);
      });
    }
    for (auto& thread : threads) thread.join();

    std::vector<int> ran;
    for (int i = 0; i < 2; ++i) {
      const ChildResult& r = results[i];
      ASSERT_TRUE(r.exited && !r.timedOut) << "trial " << trial << " run " << i;
      if (r.code == 1) {
        EXPECT_EQ(r.errors, refusal) << "trial " << trial;
        EXPECT_EQ(r.output, "") << "trial " << trial;
        ++refused;
      } else {
        ASSERT_EQ(r.code, 0) << "trial " << trial << "\n" << r.errors;
        ran.push_back(i);
      }
    }
    ASSERT_FALSE(ran.empty()) << "trial " << trial << ": both runs were refused";

    // The runs that ran, in the order their records stand.
    const std::string dat = directory.read("SFMCONF.DAT").value_or("");
    std::string expected;
    std::string backup;
    std::set<std::string> names = {".quillset.lock", "OAKSHADE",    "RIVULET",
                                   "SFMCONF.DAT",    "SFMCONF.TLV", "TOLVANE.ADD"};
    if (ran.size() == 2) {
      ++oneAfterTheOther;
      int first =
          dat.substr(original.size(), racers[0].records.size()) == racers[0].records ? 0 : 1;
      int second = 1 - first;
      expected = original + racers[first].records + racers[second].records;
      backup = original + racers[first].records;
      // The second run's backup differs from the first's, which moves up a generation.
      names.insert("SFMCONF.T01");
      EXPECT_TRUE(directory.read("SFMCONF.T01") == original) << "trial " << trial;
      EXPECT_TRUE(directory.read("TOLVANE.ADD") == racers[second].hub) << "trial " << trial;
    } else {
      expected = original + racers[ran[0]].records;
      backup = original;
      EXPECT_TRUE(directory.read("TOLVANE.ADD") == racers[ran[0]].hub) << "trial " << trial;
    }
    EXPECT_TRUE(dat == expected) << "trial " << trial << ": SFMCONF.DAT has " << dat.size()
                                 << " bytes, expected " << expected.size();
    EXPECT_TRUE(directory.read("SFMCONF.TLV") == backup) << "trial " << trial;
    EXPECT_EQ(directory.names(), names) << "trial " << trial;
    if (HasFailure()) return;
  }
  std::cout << "100 trials: " << refused << " refused, " << oneAfterTheOther
            << " with the second run after the first had ended\n";
}

}  // namespace
}  // namespace quillset::test
