#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cnf/kept_cnf.h"
#include "cnf/questionnaire.h"
#include "conferences/carried_conferences.h"
#include "conferences/review.h"
#include "files/file_system.h"
#include "run/run_options.h"
#include "run/run_summary.h"

namespace quillset {

// The tag as the list gives it (before the cut to 15 bytes) is one --accept names: letter case
// and trailing blanks aside. An empty tag, or one holding a comma, only "all" takes.
bool acceptsTag(const OptionAnswers& answers, std::string_view tag);

// The offers answered from the options.
// The offers answered from the options. Each accepted entry whose tag a conference of `found`
// (SFMCONF.DAT as the run found it) has under another name goes to `warnings`.
class OptionOffers : public OfferAnswers {
 public:
  OptionOffers(const OptionAnswers& answers, const CarriedConferences& found,
               std::vector<TagWarning>& warnings)
      : answers_(answers), found_(found), warnings_(warnings) {}
  bool accepts(const std::string& name, const std::string& tag, std::int32_t number) override;
  std::int32_t askedLevel(const std::string& name) override;

 private:
  const OptionAnswers& answers_;
  const CarriedConferences& found_;
  std::vector<TagWarning>& warnings_;
};

// A file the judgement could not read: its name as looked for, the step that failed (as
// "opening RIVULET") and the system's reason.
struct UnreadFile {
  std::string name;
  std::string step;
  std::string cause;
  bool operator==(const UnreadFile&) const = default;
};

// The answers of a run without a keyboard, judged against the BBS before the run starts.
struct PreparedAnswers {
  OptionAnswers options;
  std::optional<CnfAnswers> cnfAnswers;  // with --configure FILE
  std::optional<KeptCnf> keptCnf;        // with --configure keep
  // SFMCONF.DAT's conferences as judged, for the warnings on what is accepted.
  CarriedConferences found;
  // A usage error (exit status 2) in the sysop's words; empty when there is none.
  std::string usageError;
  // What the run must not start on (exit status 1), though the options are sound; empty when
  // nothing stops it.
  std::string refusal;
  // The hub list's and SFMCONF.DAT's bytes as judged, so that a change before the run starts
  // is seen.
  std::uint64_t fingerprint = 0;
  // The hub list or SFMCONF.DAT could not be read for the fingerprint; nullopt when both were
  // (or are not there).
  std::optional<UnreadFile> unread;
};

// Judges the options against the entries the hub list yields before its first fault and
// against the files they name, reading and changing nothing else. `answersFile` holds the
// bytes of --configure FILE, read by the caller (nullopt: not read, with `answersFileError`
// saying why). The usage error and the refusal come shown for the terminal `shown` describes.
PreparedAnswers prepareAnswers(const OptionAnswers& options, bool newOnly,
                               const BbsDirectory& directory,
                               const std::optional<std::string>& answersFile,
                               const std::string& answersFileError, const TerminalText& shown = {});

}  // namespace quillset
