/*
 * Turns the program's arguments into a CommandLine or one error message. A Parser reads them from
 * left to right: takeOption splits an argument and finds its row in the options table, takeValue
 * fetches a separate value, and apply stores it and records the option as seen. Only when all
 * arguments were read without an error does decide check which options go together and choose the
 * action. error_ is shared by all these steps and stops the reading as soon as it is set.
 */
#include "command_line/command_line.h"

#include <optional>
#include <utility>

#include "files/bbs_file_names.h"
#include "text/letter_case.h"
#include "text/numbers.h"
#include "text/printable.h"

namespace quillset {

// A macro because string literals join only when they stand side by side in the source; a named
// constant could not be put in front of the help text this way.
#define QUILLSET_USAGE                                                          \
  "usage: quillset [-C DIR] [--new-only] [--summary]\n"                         \
  "       quillset [-C DIR] --hub HUB --accept WHAT [--new-only] [--level N]\n" \
  "                [--configure FILE|keep|no] [--cnf-hub NAME]\n"               \
  "       quillset [-C DIR] --check HUB [--new-only] [--format FORMAT]\n"       \
  "       quillset [-C DIR] --list | --backups [--format FORMAT]\n"             \
  "       quillset [-C DIR] --restore [NAME]\n"                                 \
  "       quillset -h | --help | --version"

const std::string_view usageText = QUILLSET_USAGE;

// Written by hand, not built from the options table: an option added, renamed or given other
// values needs a change here and in the usage as well.
const std::string_view helpText = QUILLSET_USAGE
    "\n"
    "\n"
    "Run QuillSet without arguments in the BBS's home directory. It imports a hub's\n"
    "conferences into SFMCONF.DAT (backed up first as SFMCONF.TLV) and writes the\n"
    "mail program's <hub>.cnf configuration file. Below its last screen it sums up\n"
    "what it added, where the state before it is kept and what it wrote.\n"
    "\n"
    "  --new-only     offer only the hub's conferences that SFMCONF.DAT does not\n"
    "                 carry yet (and each name once); with --check, show which\n"
    "                 entries such a run offers and which it passes over\n"
    "  --summary      write the summary to standard error also when that is not the\n"
    "                 terminal the run draws on (a log, a pipe run)\n"
    "  -C DIR, --directory DIR\n"
    "                 work in the BBS directory DIR as if started there (every mode)\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --check HUB, --check=HUB\n"
    "                 report what a run would offer from the hub list HUB, which of\n"
    "                 its conferences SFMCONF.DAT already carries and where the list\n"
    "                 is broken; changes nothing. Exit status 0: a run would end on\n"
    "                 the closing screen, 1: on the error screen, 2: no check\n"
    "                 possible\n"
    "  --list         show SFMCONF.DAT's conferences as a table; exit status 1 for a\n"
    "                 tail that is not a whole record or a file that cannot be read\n"
    "  --backups      show SFMCONF.DAT and its backups SFMCONF.TLV, SFMCONF.T01 to\n"
    "                 SFMCONF.T03: records, time of change and how each stands to\n"
    "                 SFMCONF.DAT; exit status 1 for a file that cannot be read\n"
    "  --restore [NAME], --restore=NAME\n"
    "                 put an earlier state back as SFMCONF.DAT, keeping the current\n"
    "                 one as the newest backup. Without NAME: the newest backup that\n"
    "                 differs from SFMCONF.DAT, so two restores in a row toggle\n"
    "                 between the last two states; NAME (SFMCONF.TLV, SFMCONF.T01,\n"
    "                 SFMCONF.T02 or SFMCONF.T03) goes further back. Exit status 1:\n"
    "                 nothing restored\n"
    "  --format FORMAT, --format=FORMAT\n"
    "                 the reports as text (the default) or as tsv: tab-separated\n"
    "                 columns, for scripts\n"
    "  --             ends the options: --check -- -HUB names a hub beginning with -\n"
    "\n"
    "A run without a keyboard (cron, a mail event) takes its answers as options: it\n"
    "reads no key, draws no screen, writes its summary to standard output and only\n"
    "the cause of a failure to standard error. Exit status 0: it ended as the closing\n"
    "screen or N would end it, 1: as the error screen would, 2: a usage error, found\n"
    "before anything is touched.\n"
    "  --hub HUB      import the hub list HUB, as the first hub question is answered\n"
    "  --accept WHAT  the answer to each offer: all, none, or TAG[,TAG...] for the\n"
    "                 entries with those tags (letter case and trailing blanks aside)\n"
    "  --level N      the level (0-255) for an accepted entry that asks for one\n"
    "  --configure FILE|keep|no\n"
    "                 FILE: the nine answers, one a line, in the order asked;\n"
    "                 keep: the earlier <hub>.cnf, its CONF= and host lines made\n"
    "                 afresh; no (the default): as N at the configuration question\n"
    "  --cnf-hub NAME the list the .cnf is named after and made from (default: HUB)\n"
    "Refresh a .cnf's CONF= lines after a restore or a change by hand:\n"
    "  quillset --hub HUB --accept none --configure keep\n"
    "\n"
    "See quillset(1) for the whole dialogue, the files and the settings.\n";

#undef QUILLSET_USAGE

namespace {

// Identifies an option whatever its spelling. A new one needs a row in `options` and a case in
// Parser::apply, and a rule in Parser::decide if it does not go with every other option.
enum class OptionId {
  help,
  version,
  check,
  list,
  format,
  newOnly,
  summary,
  backups,
  restore,
  directory,
  hub,
  accept,
  level,
  configure,
  cnfHub,
};

// What the parser has to know to read an option and to word its errors; what the option does is
// left to Parser::apply.
struct Option {
  OptionId id;
  std::string_view longName;
  std::string_view shortName;  // empty: none
  bool takesValue;
  // A value that may be left out: then only the joined form or a next argument that is no
  // option gives one.
  bool valueOptional = false;
  // For an option that takes a value: what it needs, and its placeholder in the usage.
  std::string_view valueName = {};
  // Stands after "-- -" in the hint for a value that begins with a dash, as in "--check -- -HUB".
  std::string_view placeholder = {};
};

// The two flags after the names are takesValue and valueOptional. --restore is the one row with
// both set.
constexpr Option options[] = {
    {OptionId::help, "--help", "-h", false},
    {OptionId::version, "--version", "", false},
    {OptionId::check, "--check", "", true, false, "the hub's name", "HUB"},
    {OptionId::list, "--list", "", false},
    {OptionId::format, "--format", "", true, false, "a format, text or tsv", "FORMAT"},
    {OptionId::newOnly, "--new-only", "", false},
    {OptionId::summary, "--summary", "", false},
    {OptionId::backups, "--backups", "", false},
    {OptionId::restore, "--restore", "", true, true, "a backup's name", "NAME"},
    {OptionId::directory, "--directory", "-C", true, false, "a directory", "DIR"},
    {OptionId::hub, "--hub", "", true, false, "the hub's name", "HUB"},
    {OptionId::accept, "--accept", "", true, false, "all, none or the tags to accept", "TAG"},
    {OptionId::level, "--level", "", true, false, "a security level, 0 to 255", "N"},
    {OptionId::configure, "--configure", "", true, false, "no, keep or a file of nine answers",
     "FILE"},
    {OptionId::cnfHub, "--cnf-hub", "", true, false, "the hub's name", "NAME"},
};

// The options that only a run whose answers are options takes, each needing --hub.
constexpr OptionId optionRunIds[] = {OptionId::accept, OptionId::level, OptionId::configure,
                                     OptionId::cnfHub};

// Only whole names match, in the letter case given here: neither "--back" nor "--LIST" finds
// anything. Returns null for an unknown name.
const Option* findOption(std::string_view name) {
  for (const Option& option : options) {
    // Without the test for an empty short name, an empty argument would match the first option
    // that has none.
    if (name == option.longName || (!option.shortName.empty() && name == option.shortName)) {
      return &option;
    }
  }
  return nullptr;
}

// The most bytes of an argument an error quotes: a line's worth.
constexpr std::size_t longestQuoted = 60;

// Reads the arguments one by one; the first problem found is the one reported.
class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, TextEncoding encoding)
      : arguments_(arguments), encoding_(encoding) {}

  // Meant to run once for each Parser: seen_, answers_ and optionsEnded_ are not reset here, so a
  // second call would report every option as given twice.
  ParsedCommandLine parse() {
    for (next_ = 0; next_ < arguments_.size() && error_.empty();) {
      // next_ moves on at once, so while an option is handled it already points at the argument
      // that may be its value.
      std::string_view argument = arguments_[next_++];
      // Nothing but a value fetched by takeValue may follow "--", so a further argument is an
      // error even if it looks like an option. "--list --" is accepted, "--list -- --check" is
      // not.
      if (optionsEnded_) {
        error_ = "unexpected argument " + quoted(argument);
      } else if (argument == "--") {
        // Here "--" stands where an option could; one that comes before a value is consumed by
        // takeValue instead.
        optionsEnded_ = true;
      } else if (argument.size() > 1 && argument[0] == '-') {
        takeOption(argument);
      } else {
        error_ = "unexpected argument " + quoted(argument);
      }
    }
    // decide may set error_ too, so the result is put together only after it.
    if (error_.empty()) decide();
    return {commandLine_, error_};
  }

 private:
  // Handles one argument that begins with a dash, fetching its value from the next arguments if it
  // was not joined with "=".
  void takeOption(std::string_view argument) {
    std::string_view name = argument;
    std::optional<std::string_view> value;
    // Only long options take the joined form: "--check=RIVULET" gives the name "--check" and the
    // value "RIVULET", while "-C=DIR" is looked up whole and is unknown. "--check=" has a value,
    // an empty one, so no further argument is taken for it.
    if (argument.starts_with("--")) {
      if (auto equals = argument.find('='); equals != std::string_view::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
      }
    }
    const Option* option = findOption(name);
    if (option == nullptr) {
      error_ = "unknown option " + quoted(name);
      return;
    }
    // Catches "--list=x", where the value would otherwise be dropped without a word.
    if (!option->takesValue && value) {
      error_ = std::string(option->longName) + " takes no value";
      return;
    }
    if (option->takesValue && !value) {
      value = takeValue();
      // An option whose value may be left out goes on to apply with none.
      if (!value && !option->valueOptional) {
        error_ = std::string(option->longName) + " needs " + std::string(option->valueName);
        // The usual slip is the value left out, not a value that begins with -.
        if (const Option* following = nextOption()) {
          error_ += " before " + std::string(following->longName) + ", which is an option";
        } else {
          error_ += " (one beginning with - goes after --, as in " + std::string(option->longName) +
                    " -- -" + std::string(option->placeholder) + ")";
        }
        return;
      }
    }
    apply(*option, name, value);
  }

  // The option the next argument names, if it names one of the program's.
  const Option* nextOption() const {
    if (next_ == arguments_.size() || optionsEnded_) return nullptr;
    std::string_view candidate = arguments_[next_];
    // Cuts off a joined value, so that "--format=tsv" is recognised as --format.
    if (candidate.starts_with("--")) candidate = candidate.substr(0, candidate.find('='));
    return findOption(candidate);
  }

  // The argument after an option that needs a value: the next one, unless it is another
  // option; after `--`, the one after that, whatever it is.
  std::optional<std::string_view> takeValue() {
    // Whenever nothing is returned, next_ and optionsEnded_ are unchanged, and the refused
    // argument is read as the next one by parse.
    if (next_ == arguments_.size()) return std::nullopt;
    std::string_view candidate = arguments_[next_];
    if (candidate == "--" && !optionsEnded_) {
      if (next_ + 1 == arguments_.size()) return std::nullopt;
      optionsEnded_ = true;
      // Passes over both "--" and the value. For "--check -- -HUB" next_ goes from 1 to 3, and the
      // value is argument 2.
      next_ += 2;
      return arguments_[next_ - 1];
    }
    // A lone "-" and an empty argument do count as values.
    if (candidate.size() > 1 && candidate[0] == '-') return std::nullopt;
    ++next_;
    return candidate;
  }

  // An argument as an error quotes it: escaped, and cut where a whole one would flood the
  // terminal.
  std::string quoted(std::string_view text) const {
    // The length is that of the raw text; escaping may make the quoted form longer.
    if (text.size() <= longestQuoted) return "'" + printable(text, encoding_) + "'";
    // The byte at `cut` is the first one left out, and it exists because the text is longer than
    // the limit. If a two-byte character fills bytes 59 and 60, byte 60 is a continuation byte and
    // the cut moves back to 59.
    std::size_t cut = longestQuoted;
    // Not inside a UTF-8 character, which would leave half of one to be escaped.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "'" + printable(text.substr(0, cut), encoding_) + "...' (" + withThousands(text.size()) +
           " bytes)";
  }

  // Records the option and stores its value. `spelled` is the name as typed, `given` is empty when
  // there was no value at all.
  void apply(const Option& option, std::string_view spelled,
             std::optional<std::string_view> given) {
    std::string_view value = given.value_or("");
    // Tested before anything is stored, so a repeated option never overwrites the first value. "-C
    // A --directory B" gives "-C and --directory are the same option, given twice".
    if (std::optional<std::string_view> first = spellingOf(option.id)) {
      // Named as the sysop typed it: a "-h" typed twice is no "--help".
      error_ = *first == spelled ? std::string(spelled) + " is given twice"
                                 : std::string(*first) + " and " + std::string(spelled) +
                                       " are the same option, given twice";
      return;
    }
    // decide works from this list, so options that store nothing else still have their effect.
    seen_.push_back({option.id, spelled});
    switch (option.id) {
      case OptionId::help:
      case OptionId::version:
        // Nothing to store: decide asks whether they were seen.
        break;
      case OptionId::newOnly:
        // Set for both, since --check or --hub may still follow; decide later refuses it with the
        // reports it does not suit.
        commandLine_.run.newOnly = true;
        commandLine_.report.newOnly = true;
        break;
      case OptionId::summary:
        commandLine_.summary = true;
        break;
      case OptionId::check:
        // A second kind of report would replace this one, but decide counts them and refuses more
        // than one.
        commandLine_.report.report = ReportRequest::Report::check;
        commandLine_.report.hubName = std::string(value);
        break;
      case OptionId::list:
        commandLine_.report.report = ReportRequest::Report::list;
        break;
      case OptionId::backups:
        commandLine_.report.report = ReportRequest::Report::backups;
        break;
      case OptionId::restore:
        // Tests `given`, not `value`: a bare --restore leaves restoreName alone, while
        // "--restore=" has an empty name that must pass the check like any other.
        if (given) takeRestoreName(*given);
        break;
      case OptionId::directory:
        if (value.empty()) {
          error_ = std::string(option.longName) + " needs a directory, not an empty name";
        }
        commandLine_.directory = std::string(value);
        break;
      case OptionId::hub:
        answers_.hubName = std::string(value);
        break;
      case OptionId::accept:
        takeAccept(value);
        break;
      case OptionId::level:
        takeLevel(value);
        break;
      case OptionId::configure:
        // "no" and "keep" are taken as words first, so a file with such a name has to be given
        // with a path, as in "./keep".
        if (value == "no") {
          answers_.configure = OptionAnswers::Configure::no;
        } else if (value == "keep") {
          answers_.configure = OptionAnswers::Configure::keep;
        } else if (value.empty()) {
          error_ = "--configure needs no, keep or a file of nine answers, not an empty name";
        } else {
          answers_.configure = OptionAnswers::Configure::file;
          answers_.answersFile = std::string(value);
        }
        break;
      case OptionId::cnfHub:
        answers_.cnfHubName = std::string(value);
        break;
      case OptionId::format:
        if (value == "tsv") {
          commandLine_.report.format = ReportFormat::tsv;
        } else if (value == "text") {
          commandLine_.report.format = ReportFormat::text;
        } else {
          error_ = "unknown format " + quoted(value) + " (text or tsv)";
        }
        break;
    }
  }

  // "all", "none", or tags separated by commas; a tag is never empty, so a list's entry with
  // an empty tag (or one holding a comma) is only ever taken by "all".
  void takeAccept(std::string_view value) {
    // Only the whole value counts as the word: "all,RIV" is a list with the tags "all" and "RIV".
    if (value == "all") {
      answers_.accept = OptionAnswers::Accept::all;
      return;
    }
    if (value == "none") {
      answers_.accept = OptionAnswers::Accept::none;
      return;
    }
    answers_.accept = OptionAnswers::Accept::tags;
    // Each round takes the text up to the next comma. "RIV,,X" yields "RIV", then an empty tag
    // between the commas, which ends in the error; a comma at the end leaves an empty tag as well.
    for (std::size_t start = 0;;) {
      std::size_t comma = value.find(',', start);
      // With no comma left, npos - start is still at least as long as the rest, and substr takes
      // just what is there.
      std::string_view tag = value.substr(start, comma - start);
      if (tag.empty()) {
        error_ = "--accept " + quoted(value) +
                 " holds an empty tag (all, none, or tags separated by single commas)";
        return;
      }
      answers_.tags.emplace_back(tag);
      if (comma == std::string_view::npos) return;
      start = comma + 1;
    }
  }

  void takeLevel(std::string_view value) {
    int level = 0;
    // Three digits at most keep the number at 999 or below, so the sum cannot overflow. An empty
    // value fails here too.
    bool digits = !value.empty() && value.size() <= 3;
    for (char c : value) {
      // Once false it stays false, so one wrong character spoils the whole value: "+5" and "1x"
      // are refused, "007" is 7.
      digits = digits && c >= '0' && c <= '9';
      if (digits) level = level * 10 + (c - '0');
    }
    if (!digits || level > 255) {
      error_ = "--level takes a security level from 0 to 255, not " + quoted(value);
      return;
    }
    answers_.level = level;
  }

  void takeRestoreName(std::string_view value) {
    // Letter case does not matter here: "sfmconf.t01" is stored as "SFMCONF.T01", the form in
    // which the names are compared.
    std::string name = upperCased(value);
    for (std::string_view backup : everyBackupName) {
      if (name == backup) {
        commandLine_.restoreName = name;
        return;
      }
    }
    error_ = "--restore takes no " + quoted(value) +
             " (SFMCONF.TLV, SFMCONF.T01, SFMCONF.T02 or SFMCONF.T03)";
  }

  // The name under which the option was first given, or nothing if it has not been seen.
  std::optional<std::string_view> spellingOf(OptionId id) const {
    for (const auto& [taken, spelled] : seen_) {
      if (taken == id) return spelled;
    }
    return std::nullopt;
  }
  bool seen(OptionId id) const { return spellingOf(id).has_value(); }

  // Help and version answer whatever else was asked; a report is one of three; a restore goes
  // alone.
  void decide() {
    using Action = CommandLine::Action;
    // Comes before the checks of combinations, so "--help --list --check X" still shows the help.
    // An error found while reading wins even over this, because decide is then not called.
    if (seen(OptionId::help)) {
      commandLine_.action = Action::help;
      return;
    }
    if (seen(OptionId::version)) {
      commandLine_.action = Action::version;
      return;
    }
    // Each bool adds 0 or 1, so this is the number of different reports asked for.
    int reports = seen(OptionId::check) + seen(OptionId::list) + seen(OptionId::backups);
    bool runOptions = seen(OptionId::newOnly) || seen(OptionId::summary) || seen(OptionId::hub);
    if (!seen(OptionId::hub)) {
      // The first one in the order of optionRunIds is named, not the first one typed.
      for (OptionId id : optionRunIds) {
        if (seen(id)) {
          error_ = std::string(optionWith(id).longName) + " is for a run with --hub";
          return;
        }
      }
    }
    // The order of the branches matters, as each relies on those above. At the branch that sets
    // Action::report there is exactly one report, without --restore, --hub or --summary, and
    // --new-only only beside --check. -C appears in none of them, since it goes with every mode.
    // When no branch applies, the action keeps its default.
    if (reports > 1) {
      error_ = "choose one of --check, --list and --backups";
    } else if (seen(OptionId::restore) && (reports > 0 || runOptions || seen(OptionId::format))) {
      error_ = "--restore goes alone";
    } else if (seen(OptionId::restore)) {
      commandLine_.action = Action::restore;
    } else if ((seen(OptionId::list) || seen(OptionId::backups)) && seen(OptionId::newOnly)) {
      error_ = "--new-only is for a run and for --check";
    } else if (reports > 0 && seen(OptionId::hub)) {
      error_ = "--hub starts a run; it does not go with --check, --list or --backups";
    } else if (reports > 0 && seen(OptionId::summary)) {
      error_ = "--summary is for a run; the reports write only what they report";
    } else if (reports > 0) {
      commandLine_.action = Action::report;
    } else if (seen(OptionId::format)) {
      error_ = "--format is for the reports, --check, --list and --backups";
    } else if (seen(OptionId::hub)) {
      decideOptionRun();
    }
  }

  // Called only when --hub was seen and neither a report, --restore nor --format was.
  void decideOptionRun() {
    if (!seen(OptionId::accept)) {
      error_ = "--hub needs --accept: all, none or the tags to accept";
    } else if (seen(OptionId::summary)) {
      error_ =
          "--summary is for a keyed run; a run with --hub writes its summary to standard "
          "output";
    } else if (seen(OptionId::cnfHub) && answers_.configure == OptionAnswers::Configure::no) {
      error_ =
          "--cnf-hub names the list the .cnf is made from, so it needs --configure FILE or "
          "--configure keep";
    } else {
      // The one place where the collected answers reach the result; they are handed over only
      // after the checks above have passed.
      commandLine_.run.answers = answers_;
    }
  }

  // The table row for an id, used to name an option in an error. The last return is reached only
  // for an id without a row, and each id in optionRunIds has one.
  static const Option& optionWith(OptionId id) {
    for (const Option& option : options) {
      if (option.id == id) return option;
    }
    return options[0];
  }

  // A reference, not a copy: the views in seen_ point into these strings, so the caller's vector
  // has to outlive the Parser.
  const std::vector<std::string>& arguments_;
  // Index of the first argument not read yet; both parse and takeValue move it on.
  std::size_t next_ = 0;
  bool optionsEnded_ = false;
  std::vector<std::pair<OptionId, std::string_view>> seen_;  // each option as first spelled
  // Kept apart from commandLine_ until decideOptionRun accepts it.
  OptionAnswers answers_;
  CommandLine commandLine_;
  // Empty as long as no problem was found, which is also what keeps parse's loop going.
  std::string error_;
  TextEncoding encoding_;
};

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   TextEncoding encoding) {
  // The Parser lives only for this expression, so its views into `arguments` cannot outlast them,
  // and each call starts with fresh state.
  return Parser(arguments, encoding).parse();
}

}  // namespace quillset
