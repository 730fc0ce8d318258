#include "cnf/cnf_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <charconv>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "console/failure.h"

namespace quillset {

namespace {

constexpr std::string_view createdLine =
    "; This CNF file was created with QUILLSET v1.0 for TOLVANE";
constexpr std::string_view workDirKey = "WORKDIR=";
constexpr std::string_view sfPathKey = "SFPATH=";
constexpr std::string_view qwkPathKey = "QWKPATH=";
constexpr std::string_view repPathKey = "REPPATH=";
constexpr std::string_view packLine = "PACK=PKZIP -A";
constexpr std::string_view unpackLine = "UNPACK=PKUNZIP -O";
constexpr std::string_view hostSystemKey = "HOSTSYSN=";
constexpr std::string_view sysopKey = "SYSOP=";
constexpr std::string_view hostTagKey = "HOSTTAG=TOLVANE \xFE ";
constexpr std::string_view orgTagKey = "ORGTAG=TOLVANE \xFE ";
constexpr std::string_view commentLine = ";";
constexpr std::string_view noticeLine1 =
    "; Please note that QUILLSET does not make sure that the information you";
constexpr std::string_view noticeLine2 =
    "; entered is correct. It just presumes that everything is correct.";
constexpr std::string_view confKey = "CONF=";
constexpr std::string_view exportLine = "EXPORTRO=ALL";
constexpr std::string_view reportLine = "REPORT=JNET.LOG";
constexpr std::string_view ansiLine = "ANSI=ALL";
constexpr std::string_view searchingLabel = "Searching";
constexpr const char* badFileNumber = "Bad file number";

constexpr int entryNameRow = 5;

template <typename File>
void closeSlot(std::optional<File>& slot) {
  if (!slot) return;
  // Emptied first, so a close that fails is never tried again.
  File file = std::move(*slot);
  slot.reset();
  file.close();
}

std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  std::string text;
  text.reserve(length);
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

// Piece 3 is the name field in either layout.
std::span<const std::uint8_t, nameFieldSize> nameFieldOf(const RecordPieces& pieces) {
  return pieces.record().nameField();
}

// Bit i is set where the 40-byte field holds `byte` at position i.
std::uint64_t firstByteMatches(const char* field, char byte) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(byte);
  auto matches = [&](std::size_t from) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + from));
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted))));
  };
  // Bytes 0-15, 16-31 and 24-39; the last two overlap, which an OR does not mind.
  return matches(0) | matches(16) << 16 | matches(24) << 24;
#else
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < nameFieldSize; ++i) {
    if (field[i] == byte) bits |= std::uint64_t{1} << i;
  }
  return bits;
#endif
}

}  // namespace

void writeCnfHeader(CnfFile& file3, HubListFile& file4, const CnfAnswers& answers,
                    HubHeader& header) {
  header = readHubHeader(file4);
  file3.writeLine(createdLine);
  file3.writeLine(joined({workDirKey, answers.workDir}));
  file3.writeLine(joined({sfPathKey, answers.sfPath}));
  file3.writeLine(joined({qwkPathKey, answers.qwkPath}));
  file3.writeLine(joined({repPathKey, answers.repPath}));
  file3.writeLine(packLine);
  file3.writeLine(unpackLine);
  file3.writeLine(joined({hostSystemKey, header.hostSystemName}));
  file3.writeLine(joined({sysopKey, answers.sysopName}));
  file3.writeLine(joined({hostTagKey, header.hostTag}));
  // The board's pieces go in this order, not in the order they were asked.
  file3.writeLine(joined({orgTagKey, answers.bbsName, " ", answers.bbsPhone, " \xFE ",
                          answers.bbsNode, "  ", answers.bbsLocation}));
  file3.writeLine(commentLine);
  file3.writeLine(noticeLine1);
  file3.writeLine(noticeLine2);
}

void searchHubConferences(ScanState& state, HubListFile& file4, CnfFile& file3,
                          std::optional<ConferenceFile>& file1,
                          const std::function<ConferenceFile()>& openConferences,
                          TextScreen& screen) {
  do {
    state.conferenceCounter = 0;
    screen.setColour(15, 0);
    screen.clearScreen();
    state.statusLabel = searchingLabel;
    screen.drawStatusBox();
    screen.setColour(15, 0);
    HubEntry entry = readHubEntry(file4);
    screen.moveCursor(entryNameRow, 1);
    screen.printLine(entry.name);

    file1.emplace(openConferences());
    // The test runs after every step, the one past the last record included.
    do {
      scanStep(state, *file1, screen);
      if (nameFound(entry.name, nameFieldOf(state.pieces))) {
        writeConfLine(file3, state.conferenceCounter, entry.hubConferenceId);
      }
    } while (!file1->atEnd());
    closeSlot(file1);
  } while (!file4.atEndOfData());
}

void writeConfLine(CnfFile& file3, std::int32_t conferenceCounter,
                   std::string_view hubConferenceId) {
  // A number in text: a blank before zero or a positive one, a minus sign before a negative.
  std::array<char, 16> digits{};
  auto magnitude = conferenceCounter < 0 ? -static_cast<std::int64_t>(conferenceCounter)
                                         : static_cast<std::int64_t>(conferenceCounter);
  auto end = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude).ptr;
  std::string_view number(digits.data(), static_cast<std::size_t>(end - digits.data()));
  file3.writeLine(
      joined({confKey, conferenceCounter < 0 ? "-" : " ", number, ",", hubConferenceId}));
}

void writeCnfTrailer(std::optional<CnfFile>& file3, std::optional<ConferenceFile>& file1,
                     std::optional<HubListFile>& file4) {
  if (!file3) throw RunFailure(badFileNumber, "writing the configuration file's last lines");
  file3->writeLine(exportLine);
  file3->writeLine(reportLine);
  file3->writeLine(ansiLine);
  closeSlot(file1);
  closeSlot(file3);
  closeSlot(file4);
}

bool nameFound(std::string_view name, std::span<const std::uint8_t, nameFieldSize> nameField) {
  // An empty name would match every record and the empty read past the last one.
  if (name.empty() || name.size() > nameFieldSize) return false;
  const auto* field = reinterpret_cast<const char*>(nameField.data());
  const std::size_t lastStart = nameFieldSize - name.size();
  // This runs once per record of every pass: find every place the name's first byte stands
  // at once, then compare only there.
  std::uint64_t candidates = firstByteMatches(field, name.front());
  candidates &= lastStart >= 63 ? ~0ull : (std::uint64_t{1} << (lastStart + 1)) - 1;
  while (candidates != 0) {
    auto at = static_cast<std::size_t>(std::countr_zero(candidates));
    if (std::memcmp(field + at + 1, name.data() + 1, name.size() - 1) == 0) return true;
    candidates &= candidates - 1;
  }
  return false;
}

}  // namespace quillset
