#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "conferences/conference_file.h"
#include "conferences/record_layout.h"

namespace quillset {

// A conference of SFMCONF.DAT by its number and its stored name and tag: the name as its length
// byte gives it (at most 39 bytes), the tag likewise (at most 15), never the fill.
struct StoredConference {
  std::int32_t number = 0;
  std::string name;
  std::string tag;
  bool operator==(const StoredConference&) const = default;
};

// What a run with --new-only takes as already carried: the records of SFMCONF.DAT as the run
// found it, and the conferences accepted so far in the run. A conference carries a hub entry
// when its stored name is the entry's stored name byte for byte: exactly the record the .cnf
// search then links to the entry. A name that only contains the entry's, or differs from it
// only in letter case or trailing blanks, is another conference, and so is one that merely has
// the entry's tag, since a local tag may match by chance.
class CarriedConferences {
 public:
  // For a caller that knows the entries before it reads the records (the check): only the
  // records that could carry one or come close to one are kept, so the memory follows the
  // matches, not the size of the file. Given before the first record.
  void keepOnlyNear(const std::vector<std::pair<std::string, std::string>>& namesAndTags);

  // The next record of the file as found, numbered from 1 in the order given.
  void addRecord(const ConferenceRecord& record);
  // An entry accepted in the run as conference `number`.
  void addAccepted(std::string_view name, std::string_view tag, std::int32_t number);

  // The numbers of the conferences that carry the entry; empty when the run offers it.
  std::vector<std::int32_t> carrying(std::string_view name) const;

  // For the warnings beside an offer: the conferences whose stored name is the entry's but
  // for letter case or trailing blanks, and those that have the entry's tag (letter case and
  // trailing blanks aside) under another stored name. Neither carries the entry. Only the
  // records as found count: a conference accepted in the run is the hub's own.
  std::vector<StoredConference> nearlyNamed(std::string_view name) const;
  std::vector<StoredConference> taggedAlike(std::string_view name, std::string_view tag) const;

 private:
  // Kept in the record's own sizes, so a file of a million records costs little more than
  // their name and tag fields.
  struct Kept {
    std::int32_t number = 0;
    std::uint8_t nameLength = 0;
    std::uint8_t tagLength = 0;
    bool found = false;  // a record of the file as found, not one accepted in the run
    std::array<char, nameCapacity> name{};
    std::array<char, tagCapacity> tag{};

    std::string_view storedName() const { return {name.data(), nameLength}; }
    std::string_view storedTag() const { return {tag.data(), tagLength}; }
  };

  void keep(std::int32_t number, std::string_view name, std::string_view tag, bool found);

  std::vector<Kept> conferences_;
  std::int32_t recordsSeen_ = 0;
  // With keepOnlyNear: the entries' stored names and tags, trailing blanks off, in capitals.
  bool filtered_ = false;
  std::unordered_set<std::string> nearNames_;
  std::unordered_set<std::string> nearTags_;
};

// The tag as a record built from it stores it: its first 15 bytes.
std::string_view storedTag(std::string_view tag);

}  // namespace quillset
