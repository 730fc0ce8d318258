#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conferences/conference_file.h"

namespace quillset {

// What a run with --new-only takes as already carried: the records of SFMCONF.DAT as the run
// found it, and the conferences accepted so far in the run. The BBS carries an entry when one
// of those records holds its name as it would be stored, or when an accepted one was stored
// under the same name byte for byte.
class CarriedConferences {
 public:
  // The next record of the file as found, numbered from 1 in the order given.
  void addRecord(const ConferenceRecord& record);
  // An entry accepted in the run as conference `number`.
  void addAccepted(std::string_view name, std::int32_t number);

  // The numbers of the conferences that carry the entry; empty when the run offers it.
  std::vector<std::int32_t> carrying(std::string_view name) const;

 private:
  std::vector<NameField> recordNames_;
  std::vector<std::pair<std::string, std::int32_t>> accepted_;
};

}  // namespace quillset
