// Pictures of the program's screens for the README: the real run, in-process, on a fresh copy
// of the sample BBS, driven by a fixed script of keys. Every picture is taken at a moment the
// run itself defines (a wait for a key, a status line, the end of the run), so the pictures
// come out the same every time.
//
//   screenshots SAMPLE_DIR OUTPUT_DIR          writes the pictures
//   screenshots --check SAMPLE_DIR PICTURE_DIR compares them with those in PICTURE_DIR

#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "console/key.h"
#include "console/key_source.h"
#include "console/text_screen.h"
#include "files/file_system.h"
#include "run/program.h"
#include "run/settings.h"
#include "screenshots/svg_picture.h"

namespace fs = std::filesystem;

namespace quillset::screens {

namespace {

// The shell's line the program starts below; the run does not clear the screen at start.
const std::vector<std::string> shellRows = {"sysop@bbs:~/bbs$ quillset"};
constexpr int startRow = 2;

using Pictures = std::map<std::string, std::string>;  // file name -> SVG

// One burst of keys; `picture`, when named, is taken as the run waits for this burst.
struct Step {
  std::string picture;
  std::string title;
  std::string keys;
};

// Keys in bursts, like a person typing: a burst arrives only when the run blocks for a key,
// which is when the screen is complete and worth a picture.
class PictureKeys : public KeySource {
 public:
  PictureKeys(const TextScreen& screen, std::deque<Step> steps, Pictures& pictures)
      : screen_(screen), steps_(std::move(steps)), pictures_(pictures) {}

  std::optional<Key> nextKey() override {
    if (!burst_.empty()) return take();
    if (steps_.empty()) runOut();
    return std::nullopt;
  }
  Key awaitKey() override {
    while (burst_.empty()) {
      if (steps_.empty()) runOut();
      Step step = std::move(steps_.front());
      steps_.pop_front();
      if (!step.picture.empty())
        pictures_[step.picture] = svgPicture(screen_, step.title, shellRows);
      for (char c : step.keys) burst_.push_back(characterKey(static_cast<std::uint8_t>(c)));
    }
    return take();
  }
  void discardKeys() override { burst_.clear(); }
  void pause() override {}
  bool interactive() const override { return false; }

  bool usedUp() const { return burst_.empty() && steps_.empty(); }
  // The run wanted a key after the script had ended: it no longer goes as scripted.
  bool overrun() const { return overrun_; }

 private:
  [[noreturn]] void runOut() {
    overrun_ = true;
    throw KeySourceExhausted{};
  }

  Key take() {
    Key key = burst_.front();
    burst_.pop_front();
    return key;
  }

  const TextScreen& screen_;
  std::deque<Step> steps_;
  std::deque<Key> burst_;
  Pictures& pictures_;
  bool overrun_ = false;
};

// A moment of the run that never waits for a key, recognised on the screen as it changes.
struct Moment {
  std::string picture;
  std::string title;
  std::function<bool(const TextScreen&, const fs::path& bbs)> reached;
};

class MomentWatch : public ScreenObserver {
 public:
  MomentWatch(const TextScreen& screen, fs::path bbs, std::vector<Moment> moments,
              Pictures& pictures)
      : screen_(screen), bbs_(std::move(bbs)), moments_(std::move(moments)), pictures_(pictures) {}

  void screenChanged() override {
    for (const Moment& moment : moments_) {
      if (pictures_.count(moment.picture) == 0 && moment.reached(screen_, bbs_)) {
        pictures_[moment.picture] = svgPicture(screen_, moment.title, shellRows);
      }
    }
  }

 private:
  const TextScreen& screen_;
  fs::path bbs_;
  std::vector<Moment> moments_;
  Pictures& pictures_;
};

// A copy of the sample BBS in a directory of its own, removed again afterwards, so the sample
// never changes and every run finds it as committed.
class ScratchCopy {
 public:
  explicit ScratchCopy(const fs::path& sample) {
    std::string pattern = (fs::temp_directory_path() / "quillset-screens-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary directory under " +
                               fs::temp_directory_path().string());
    }
    path_ = pattern;
    for (const auto& entry : fs::directory_iterator(sample)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
  }
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;
  ~ScratchCopy() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The status line at the last step of a scan: the counter one past the records the conference
// file holds at that moment (the scan's final, empty read).
bool lastScanStep(const TextScreen& screen, const fs::path& bbs, const std::string& label) {
  std::error_code error;
  auto size = fs::file_size(bbs / "SFMCONF.DAT", error);
  if (error) return false;
  std::string status = label + " Conference #" + std::to_string(size / 128 + 1);
  std::string row = screen.rowText(2);
  constexpr std::size_t at = 2;  // column 3
  if (row.compare(at, status.size(), status) != 0) return false;
  std::size_t after = at + status.size();
  return after == row.size() || std::isdigit(static_cast<unsigned char>(row[after])) == 0;
}

struct Script {
  std::deque<Step> steps;
  std::vector<Moment> moments;
  std::string finalPicture;
  std::string finalTitle;
  bool expectFailure = false;
};

// Runs one script on a fresh copy of the sample; throws when the run did not go as scripted.
void runScript(const fs::path& sample, Script script, Pictures& pictures) {
  ScratchCopy scratch(sample);
  TextScreen screen(startRow, 1);
  std::vector<std::string> expected;
  for (const Step& step : script.steps) {
    if (!step.picture.empty()) expected.push_back(step.picture);
  }
  for (const Moment& moment : script.moments) expected.push_back(moment.picture);

  PictureKeys keys(screen, std::move(script.steps), pictures);
  MomentWatch watch(screen, scratch.path(), std::move(script.moments), pictures);
  screen.setObserver(&watch);
  AfterScreenLines afterScreen;
  // The defaults, not the environment: a sysop's own numbers must not end up in the pictures.
  runProgram(screen, keys, BbsDirectory(scratch.path().string()), Settings{}, RunOptions{},
             afterScreen);
  screen.setObserver(nullptr);
  pictures[script.finalPicture] = svgPicture(screen, script.finalTitle, shellRows);

  // A failed run leaves its cause besides the summary.
  const bool failed = afterScreen.holds(AfterScreenLines::Which::causes);
  if (failed != script.expectFailure) {
    throw std::runtime_error(
        "the run for " + script.finalPicture + " did not end as scripted" +
        (failed ? ": " + afterScreen.lines(AfterScreenLines::Which::causes).front() : ""));
  }
  if (!keys.usedUp()) {
    throw std::runtime_error("the run for " + script.finalPicture +
                             " ended before its keys were used up");
  }
  if (keys.overrun()) {
    throw std::runtime_error("the run for " + script.finalPicture +
                             " asked for more keys than its script holds");
  }
  for (const std::string& name : expected) {
    if (pictures.count(name) == 0) {
      throw std::runtime_error("the run never reached the moment of " + name);
    }
  }
}

// The walk-through: RIVULET, the worked example hub, imported into the sample's thirty
// conferences, then its configuration file.
Script importAndConfigure() {
  Script script;
  script.steps = {
      {"", "", "RIVULET"},
      {"01-hub-name.svg", "The first question: the hub's name", "\r"},
      // General Chat: a key that is neither y nor n, then n.
      {"", "", "x"},
      {"", "", "n"},
      // Sysops, Only asks for its security level.
      {"", "", "y"},
      {"", "", "150"},
      {"", "", "\r"},
      {"03-offers.svg", "Offering the hub's conferences: a wrong key, a decline, an accept", "y"},
      {"04-cnf-question.svg", "The configuration question", "Y"},
      {"", "", "RIVULET\r"},
      {"", "", "C:\\JNET\\WORK\r"},
      {"", "", "C:\\SF\r"},
      {"", "", "C:\\JNET\\IN\r"},
      {"", "", "C:\\JNET\\OUT\r"},
      {"", "", "Pat Sample"},
      {"05-question-box.svg", "The questions of the configuration file", "\r"},
      {"", "", "555-123-4567\r"},
      {"", "", "Sample Board\r"},
      {"", "", "1\r"},
      {"", "", "Anytown\r"},
  };
  script.moments = {
      {"02-review.svg", "Counting the conferences already there",
       [](const TextScreen& screen, const fs::path& bbs) {
         return lastScanStep(screen, bbs, "Reviewing");
       }},
      {"06-search.svg", "Searching the conference file for a hub conference",
       [](const TextScreen& screen, const fs::path& bbs) {
         return lastScanStep(screen, bbs, "Searching");
       }},
  };
  script.finalPicture = "07-closing.svg";
  script.finalTitle = "The closing screen";
  return script;
}

// A hub name with no conference list behind it.
Script misspeltHub() {
  Script script;
  script.steps = {{"", "", "RIVLET\r"}};
  script.finalPicture = "08-error.svg";
  script.finalTitle = "The error screen";
  script.expectFailure = true;
  return script;
}

Pictures takePictures(const fs::path& sample) {
  Pictures pictures;
  runScript(sample, importAndConfigure(), pictures);
  runScript(sample, misspeltHub(), pictures);
  return pictures;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<fs::path> svgFilesIn(const fs::path& directory) {
  std::vector<fs::path> found;
  if (!fs::is_directory(directory)) return found;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file() && entry.path().extension() == ".svg")
      found.push_back(entry.path());
  }
  return found;
}

int writePictures(const Pictures& pictures, const fs::path& directory) {
  fs::create_directories(directory);
  for (const fs::path& old : svgFilesIn(directory)) {
    if (pictures.count(old.filename().string()) == 0) fs::remove(old);
  }
  for (const auto& [name, svg] : pictures) {
    std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
    out << svg;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + (directory / name).string());
  }
  std::cout << "wrote " << pictures.size() << " pictures to " << directory.string() << '\n';
  return 0;
}

int checkPictures(const Pictures& pictures, const fs::path& directory) {
  int stale = 0;
  for (const auto& [name, svg] : pictures) {
    fs::path path = directory / name;
    if (!fs::exists(path)) {
      std::cerr << path.string() << " is missing\n";
      ++stale;
    } else if (readFile(path) != svg) {
      std::cerr << path.string() << " no longer shows what the program shows\n";
      ++stale;
    }
  }
  for (const fs::path& old : svgFilesIn(directory)) {
    if (pictures.count(old.filename().string()) == 0) {
      std::cerr << old.string() << " is not a picture of the program any more\n";
      ++stale;
    }
  }
  if (stale != 0) {
    std::cerr << "run `make screenshots` to bring the pictures up to date\n";
    return 1;
  }
  return 0;
}

}  // namespace

}  // namespace quillset::screens

int main(int argc, char** argv) {
  using namespace quillset::screens;
  std::vector<std::string> args(argv + 1, argv + argc);
  bool check = !args.empty() && args.front() == "--check";
  if (check) args.erase(args.begin());
  if (args.size() != 2) {
    std::cerr << "usage: screenshots [--check] SAMPLE_DIR PICTURE_DIR\n";
    return 2;
  }
  try {
    Pictures pictures = takePictures(args[0]);
    return check ? checkPictures(pictures, args[1]) : writePictures(pictures, args[1]);
  } catch (const std::exception& error) {
    std::cerr << "screenshots: " << error.what() << '\n';
    return 1;
  }
}
