#include "run/command_to_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell_words.h"

namespace quillset {
namespace {

constexpr const char* quoted = "run '{}' for the details";
constexpr const char* last = "for the details, run: {}";

// The command in one of the two sentences.
std::string commandIn(std::string_view sentence) {
  constexpr std::string_view before = "run '", after = "' for the details", colon = "run: ";
  if (sentence.starts_with(before) && sentence.ends_with(after)) {
    return std::string(
        sentence.substr(before.size(), sentence.size() - before.size() - after.size()));
  }
  return std::string(sentence.substr(sentence.find(colon) + colon.size()));
}

struct Typed {
  std::optional<std::string> directory;
  std::string hub;
  std::string sentence;
};

// What a sysop copies from between the sentence's quotes (or after its colon) must be one
// command that a shell reads as the program's own words: the same directory and the same hub,
// however they are spelt.
TEST(CommandToType, ReadsAndPastesRightInsideTheSentence) {
  const std::vector<Typed> cases = {
      {std::nullopt, "RIVULET", "run 'quillset --check RIVULET' for the details"},
      {"/srv/bbs", "RIVULET", "run 'quillset -C /srv/bbs --check RIVULET' for the details"},
      {"../bbs-2.old", "R+1", "run 'quillset -C ../bbs-2.old --check R+1' for the details"},
      {"sp ace", "NO HUB", "run 'quillset -C \"sp ace\" --check \"NO HUB\"' for the details"},
      {std::nullopt, "it's", "run 'quillset --check \"it's\"' for the details"},
      {std::nullopt, "", "run 'quillset --check \"\"' for the details"},
      {std::nullopt, "*", "run 'quillset --check \"*\"' for the details"},
      {std::nullopt, "-X", "run 'quillset --check=-X' for the details"},
      {std::nullopt, "-X Y", "run 'quillset --check=\"-X Y\"' for the details"},
      {"-dir", "RIVULET", "run 'quillset -C ./-dir --check RIVULET' for the details"},
      {"-my dir", "RIVULET", "run 'quillset -C \"./-my dir\" --check RIVULET' for the details"},
      // Inside double quotes a shell would still expand or take these, so the command goes
      // after a colon, every word in the shell's single quotes.
      {"$HOME;rm", "RIVULET", "for the details, run: quillset -C '$HOME;rm' --check RIVULET"},
      {std::nullopt, "say \"hi\"", "for the details, run: quillset --check 'say \"hi\"'"},
      {std::nullopt, "a`b`", "for the details, run: quillset --check 'a`b`'"},
      {std::nullopt, "a\\b", "for the details, run: quillset --check 'a\\b'"},
      {std::nullopt, "HUB!", "for the details, run: quillset --check 'HUB!'"},
      {"it's", "HUB!", "for the details, run: quillset -C 'it'\\''s' --check 'HUB!'"},
      {std::nullopt,
       "A\x1b"
       "B",
       "for the details, run: quillset --check 'A\x1b"
       "B'"},
      {std::nullopt, "-X!", "for the details, run: quillset --check='-X!'"},
  };
  for (const Typed& c : cases) {
    EXPECT_EQ(CommandToType(c.directory).with("--check", c.hub).in(quoted, last), c.sentence)
        << c.sentence;
    std::vector<std::string> words = {"quillset"};
    if (c.directory) {
      words.insert(words.end(),
                   {"-C", c.directory->starts_with('-') ? "./" + *c.directory : *c.directory});
    }
    if (c.hub.starts_with('-')) {
      words.push_back("--check=" + c.hub);
    } else {
      words.insert(words.end(), {"--check", c.hub});
    }
    EXPECT_EQ(test::shellWords(commandIn(c.sentence)), words) << c.sentence;
  }
}

// A sentence that gives the command bare has no quotes to nest in: each word is quoted as a
// shell reads it alone, and the sentence keeps its words.
TEST(CommandToType, GivesABareCommandInTheShellsOwnQuotes) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "quillset --restore undoes it"},
      {"/srv/bbs", "quillset -C /srv/bbs --restore undoes it"},
      {"/srv/my bbs", "quillset -C '/srv/my bbs' --restore undoes it"},
      {"it's", "quillset -C 'it'\\''s' --restore undoes it"},
      {"-dir", "quillset -C ./-dir --restore undoes it"},
  };
  for (const auto& [directory, sentence] : cases) {
    EXPECT_EQ(CommandToType(directory).with("--restore").in("{} undoes it"), sentence) << sentence;
  }
}

TEST(CommandToType, KeepsEveryOptionInOrder) {
  EXPECT_EQ(CommandToType(std::string("a b"))
                .with("--hub", "RIV ER")
                .with("--accept", "none")
                .with("--configure", "keep")
                .in("'{}' writes them afresh", "to write them afresh, run: {}"),
            "'quillset -C \"a b\" --hub \"RIV ER\" --accept none --configure keep' writes them "
            "afresh");
}

}  // namespace
}  // namespace quillset
