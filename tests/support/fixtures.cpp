/*
 * Generates a conference file, a matching hub list and the keystrokes for whole runs, all from a
 * seed. Each record depends only on the seed and its index, so writeFixture can stream the file
 * while makeHubList works out the name of any record without reading it back. Both must therefore
 * get the same seed and record count, or the names meant to match may find nothing. The order of
 * the random draws is part of the result: an added or moved draw changes the generated files.
 */
#include "fixtures.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include "scenario_data.h"

namespace quillset::test {

namespace {

// Neither these words nor those of the other name tables hold a comma or a quotation mark:
// hubListText writes names unquoted, and a comma would split one.
constexpr std::string_view topics[] = {
    "General",     "Programming",     "Ham Radio",     "Science Fiction",
    "Movies",      "Music",           "Genealogy",     "Gardening",
    "Cooking",     "Photography",     "Astronomy",     "Chess",
    "Fishing",     "Hunting",         "Classic Cars",  "Motorcycles",
    "Aviation",    "Railroads",       "Model Trains",  "History",
    "Politics",    "Religion",        "Health",        "Fitness",
    "Pets",        "Dog Owners",      "Cat Lovers",    "Books",
    "Poetry",      "Writers",         "Comics",        "Role Playing",
    "Wargames",    "Adventure Games", "Door Games",    "Modems",
    "Hardware",    "Software",        "C Programming", "Pascal",
    "Assembler",   "Basic",           "Graphics",      "Sound Cards",
    "Networking",  "Sysops",          "New Users",     "Buy and Sell",
    "Jobs",        "Education",       "Students",      "Teachers",
    "Parents",     "Seniors",         "Veterans",      "Sports",
    "Hockey",      "Baseball",        "Football",      "Soccer",
    "Weather",     "Travel",          "Humor",         "Trivia",
    "Debate",      "Environment",     "Electronics",   "Home Repair",
    "Woodworking", "Stamps & Coins",
};

constexpr std::string_view forms[] = {
    "Chat", "Talk", "Forum",  "Discussion", "Corner",  "Help",          "Questions",
    "Swap", "News", "Echo",   "Network",    "Club",    "Lounge",        "Archive",
    "Tips", "Q&A",  "Review", "Exchange",   "Hotline", "Announcements",
};

constexpr std::string_view regions[] = {"North",    "South",         "East",  "West",   "Local",
                                        "Regional", "International", "Coast", "Valley", "Metro"};

// Words that stand in no record name, not even inside one: hub conferences that find nothing.
constexpr std::string_view hubOnlyTopics[] = {
    "Lighthouse",  "Beekeeping",  "Origami", "Knitting", "Quilting",    "Pottery",
    "Falconry",    "Calligraphy", "Bonsai",  "Mycology", "Spelunking",  "Juggling",
    "Kite Flying", "Sailboats",   "Archery", "Curling",  "Harpsichord", "Zeppelins",
};

// One less than the 40-byte name field that floorSearch looks through.
constexpr std::size_t nameCapacity = 39;
constexpr std::size_t tagCapacity = 15;

template <std::size_t n>
std::string_view pick(Random& random, const std::string_view (&words)[n]) {
  return words[random.below(n)];
}

// The limit counts letters kept, not characters read: "Ham Radio Chat" with a limit of 7 gives
// "HAMRADI".
std::string letters(std::string_view text, std::size_t most) {
  std::string out;
  for (char c : text) {
    if (out.size() == most) break;
    if (std::isalpha(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

// One name in six or so gets a region and one in six a digit from 1 to 9. "Classic Cars
// Announcements - International" has 42 characters and is cut to 39, ending in "Internatio".
std::string conferenceName(Random& random, std::string_view topic) {
  std::string name(topic);
  name += ' ';
  name += pick(random, forms);
  std::size_t flavour = random.below(6);
  if (flavour == 0) {
    name += " - ";
    name += pick(random, regions);
  } else if (flavour == 1) {
    name += ' ';
    name += std::to_string(1 + random.below(9));
  }
  if (name.size() > nameCapacity) name.resize(nameCapacity);
  // An unquoted hub list item loses its trailing blanks, so a cut name must not end in one.
  while (name.back() == ' ' || name.back() == '-') name.pop_back();
  return name;
}

// Takes 4 to 10 letters and, about one time in three, adds a number from 0 to 99, so 12 characters
// at most with these ranges. Nothing keeps tags unique.
std::string tagFor(Random& random, std::string_view name) {
  std::string tag = letters(name, 4 + random.below(7));
  if (random.below(3) == 0) tag += std::to_string(random.below(100));
  if (tag.size() > tagCapacity) tag.resize(tagCapacity);
  return tag;
}

// Multiplying by an odd constant is one-to-one modulo 2^64, so under one seed different indexes
// start from different states.
std::uint64_t mixed(std::uint64_t seed, std::uint64_t index) {
  return seed ^ (index * 0x9E3779B97F4A7C15ull) ^ 0xD1B54A32D192ED03ull;
}

}  // namespace

std::uint64_t Random::next() {
  // splitmix64: tiny, fast and good enough for picking words.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  // The shifts fold high bits into the low ones, which matter because below() takes a remainder.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A fresh generator for each index lets records be made in any order, or singly, with the same
// result. About a quarter draw a level from 0 to 255; the rest keep 200.
Conference conferenceAt(std::size_t index, std::uint64_t seed) {
  Random random(mixed(seed, index));
  Conference conference;
  conference.name = conferenceName(random, pick(random, topics));
  conference.tag = tagFor(random, conference.name);
  conference.securityLevel = random.below(4) == 0 ? static_cast<int>(random.below(256)) : 200;
  return conference;
}

std::string recordBytes(const Conference& conference) {
  return conferenceRecord(conference.name, conference.tag, conference.securityLevel);
}

HubListShape makeHubList(std::size_t records, std::size_t entries, std::uint64_t seed) {
  Random random(mixed(seed, 0x48554221));
  HubListShape list;
  list.hostSystemName = std::string(hubName);
  list.hostTag = "Riverbank BBS, hub node";
  for (std::size_t i = 0; i < entries; ++i) {
    HubEntryText entry;
    entry.securityChoice = random.below(8) == 0 ? "0" : "1";
    // Picks entries 3, 13, 23 and so on, so a list of three or fewer has no planted match. The
    // test for records also keeps below() from dividing by zero.
    if (i % 10 == 3 && records > 0) {
      entry.name = conferenceAt(random.below(records), seed).name;
    } else {
      entry.name = conferenceName(random, pick(random, hubOnlyTopics));
    }
    entry.hubConferenceId = std::to_string(101 + i);
    entry.tag = tagFor(random, entry.name);
    list.entries.push_back(std::move(entry));
  }
  return list;
}

// Two header lines come first, then one line per entry; hubEntries in floor.cpp relies on both the
// count and the order of the fields.
std::string hubListText(const HubListShape& list) {
  std::string text = list.hostSystemName + "\r\n" + list.hostTag + "\r\n";
  for (const HubEntryText& entry : list.entries) {
    text += entry.securityChoice + "," + entry.name + "," + entry.hubConferenceId + "," +
            entry.tag + "\r\n";
  }
  return text;
}

namespace {

constexpr std::string_view answers[] = {
    "C:\\JNET\\WORK", "C:\\SF", "C:\\JNET\\IN", "C:\\JNET\\OUT", "Pat Sample", "555-123-4567",
    "Sample Board",   "1",      "Anytown",
};

// Two offers give the hub name, CR and "nn". An offer takes a single key without CR, so a wrong
// count shifts all later keys onto other questions.
std::string importKeys(std::string_view hub, std::size_t offers) {
  std::string keys(hub);
  keys += '\r';
  keys.append(offers, 'n');
  return keys;
}

}  // namespace

std::string searchRunKeys(std::string_view hub, std::size_t offers) {
  std::string keys = importKeys(hub, offers);
  keys += 'Y';
  keys += hub;
  keys += '\r';
  for (std::string_view answer : answers) {
    keys += answer;
    keys += '\r';
  }
  return keys;
}

std::string reviewRunKeys(std::string_view hub, std::size_t offers) {
  return importKeys(hub, offers) + 'N';
}

void writeFixture(const std::filesystem::path& directory, FixtureSize size, std::uint64_t seed) {
  std::filesystem::create_directories(directory);
  {
    std::ofstream out(directory / std::string(conferenceFileName),
                      std::ios::binary | std::ios::trunc);
    std::vector<char> chunk;
    constexpr std::size_t recordsPerChunk = 4096;
    chunk.reserve(recordsPerChunk * 128);
    for (std::size_t i = 0; i < size.records; ++i) {
      auto bytes = recordBytes(conferenceAt(i, seed));
      chunk.insert(chunk.end(), bytes.begin(), bytes.end());
      // Relies on records of exactly 128 bytes, or the size might never equal a full chunk. With
      // 5000 records it writes 4096, then the last 904; with none the loop is skipped and the file
      // stays empty.
      if (chunk.size() == recordsPerChunk * 128 || i + 1 == size.records) {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.clear();
      }
    }
    if (!out) throw std::runtime_error("cannot write " + (directory / "SFMCONF.DAT").string());
  }
  std::ofstream hub(directory / std::string(hubName), std::ios::binary | std::ios::trunc);
  hub << hubListText(makeHubList(size.records, size.hubEntries, seed));
  if (!hub) throw std::runtime_error("cannot write the hub list in " + directory.string());
}

}  // namespace quillset::test
