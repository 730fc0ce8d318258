#include <gtest/gtest.h>

#include <vector>

#include "console/text_screen.h"

namespace quillset {
namespace {

// Records after which of the screen's changes it was told.
class Notices : public ScreenObserver {
 public:
  explicit Notices(const int& changes) : changes_(changes) {}
  void screenChanged() override { heard.push_back(changes_); }
  std::vector<int> heard;

 private:
  const int& changes_;
};

struct NoticeCase {
  int changesPerNotice;
  std::vector<int> heard;  // after 10 changes
};

void PrintTo(const NoticeCase& c, std::ostream* out) {
  *out << "a notice every " << c.changesPerNotice << " changes";
}

class ObserverNotices : public ::testing::TestWithParam<NoticeCase> {};

// A display hears of the first change at once, so it can paint the first frame without delay,
// and then of every so many: never of more, never of fewer.
TEST_P(ObserverNotices, ComeAfterTheFirstChangeAndThenEverySoMany) {
  TextScreen screen;
  int changes = 0;
  Notices notices(changes);
  screen.setObserver(&notices, GetParam().changesPerNotice);
  for (changes = 1; changes <= 10; ++changes) {
    if (changes % 2 == 0) {
      screen.moveCursor(3, changes);
    } else {
      screen.printNumberLine(changes);
    }
  }
  EXPECT_EQ(notices.heard, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    TextScreen, ObserverNotices,
    ::testing::Values(NoticeCase{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, NoticeCase{4, {1, 5, 9}},
                      NoticeCase{0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, NoticeCase{1024, {1}}),
    [](const auto& info) { return "every" + std::to_string(info.param.changesPerNotice); });

TEST(TextScreen, ANewObserverHearsOfItsFirstChangeAtOnce) {
  TextScreen screen;
  int changes = 0;
  Notices first(changes);
  Notices second(changes);
  screen.setObserver(&first, 3);
  for (changes = 1; changes <= 2; ++changes) screen.moveCursor(2, 2);
  screen.setObserver(&second, 3);
  for (changes = 3; changes <= 7; ++changes) screen.moveCursor(2, 2);
  screen.setObserver(nullptr);
  for (changes = 8; changes <= 9; ++changes) screen.moveCursor(2, 2);
  EXPECT_EQ(first.heard, (std::vector<int>{1}));
  EXPECT_EQ(second.heard, (std::vector<int>{3, 6}));
}

}  // namespace
}  // namespace quillset
