/*
 * Pins down, byte by byte, how a 128-byte conference record is built, read and appended. The
 * building tests compare fields with literal bytes. The reading tests write a file of known
 * contents, call readRecord until atEnd, and compare with slices of those contents. The append
 * tests first scan to the end in the same way, because appendRecord goes on from the position that
 * scan leaves. Failures are expected as RunFailure, and the file on disk is then compared to show
 * what was or was not written. Tests that touch the disk make a TemporaryBbs of their own.
 */
#include "conferences/conference_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "case_name.h"
#include "failure/run_failure.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

using test::TemporaryBbs;

constexpr const char* fileName = "SFMCONF.DAT";

std::string bytesOf(const ConferenceRecord& record) {
  return std::string(record.bytes.begin(), record.bytes.end());
}

std::string bytesOf(const NameField& field) {
  return std::string(field.begin(), field.end());
}

// The name field as the search looks at it, in place in the buffer.
std::string nameFieldIn(const RecordBuffer& buffer) {
  std::span<const std::uint8_t, 40> field = buffer.record().nameField();
  return std::string(field.begin(), field.end());
}

// Records whose every byte differs from its neighbours and is never 0x00, so a misplaced or
// missing byte shows.
std::string patternRecords(std::size_t records) {
  // The pattern repeats every 251 bytes, which does not line up with 128, so whole records differ
  // as well: the first begins with byte 4 (0 * 7 + 3 + 1), the second with 147 (128 * 7 + 3 = 899,
  // 899 % 251 = 146, plus 1). patternRecords(1) is a prefix of patternRecords(3), which the
  // truncation cases rely on.
  std::string bytes(records * recordSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((i * 7 + 3) % 251 + 1);
  }
  return bytes;
}

// --- Building ---------------------------------------------------------------------------------

TEST(BuildRecord, WritesTheWholeLayoutByteForByte) {
  // The level 200 (0xC8 0x00) stands low byte first at offsets 0 and 64. The name field takes
  // offsets 3 to 42: the length 0x0C, 12 characters and 27 dots, 40 bytes in all. The tag field
  // takes 112 to 127: the length 0x07, 7 characters and 8 spaces.
  const unsigned char expected[128] = {
      0xC8, 0x00, 0x01, 0x0C, 'G',  'e',  'n',  'e',  'r',  'a',  'l',  ' ',  'C',  'h',  'a',
      't',  0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E,
      0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x3E, 0x00,
      0x00, 0x01, 0x01, 0x3C, 0x00, 0x00, 0x63, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
      0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
      0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
      0x20, 0x20, 0x20, 0x20, 0x20, 0x00, 0x00, 0x07, 'G',  'E',  'N',  'E',  'R',  'A',  'L',
      0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
  };
  ConferenceRecord record = buildRecord(buildNameField("General Chat"), 200, "GENERAL");
  EXPECT_EQ(bytesOf(record), std::string(std::begin(expected), std::end(expected)));
}

struct NameCase {
  const char* what;
  std::string name;
  std::string field;  // the 40 bytes expected, or empty when the name is refused
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.what;
}

class NameFieldBytes : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameFieldBytes, HoldsLengthNameAndFill) {
  const NameCase& c = GetParam();
  // An empty `field` can mark refusal because an accepted name yields 40 bytes; even the empty
  // name expects a zero length byte and 39 dots.
  if (c.field.empty()) {
    try {
      buildNameField(c.name);
      FAIL() << c.what << ": accepted";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.message(), failure::illegalFunctionCall) << c.what;
    }
    return;
  }
  EXPECT_EQ(bytesOf(buildNameField(c.name)), c.field) << c.what;
}

// The longest name that fits beside the length byte in 40 bytes; 39 is 0x27, the length byte
// expected below.
const std::string letters39 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLM";

// Long names are cut only up to 255 characters: 39 + 216 = 255 still gives the first 39, while 256
// is refused. The literal "\x01" "A" is split because a hex escape takes in the hex digits after
// it, and "\x01A" would be the single byte 0x1A.
INSTANTIATE_TEST_SUITE_P(
    ConferenceRecord, NameFieldBytes,
    ::testing::Values(
        NameCase{"one character", "A",
                 std::string("\x01"
                             "A") +
                     std::string(38, '.')},
        NameCase{"empty", "", std::string(1, '\0') + std::string(39, '.')},
        NameCase{"39 characters fill the field", letters39, "\x27" + letters39},
        NameCase{"40 characters keep 39", letters39 + "N", "\x27" + letters39},
        NameCase{"255 characters keep 39", letters39 + std::string(216, 'z'), "\x27" + letters39},
        NameCase{"256 characters are refused", std::string(256, 'z'), ""},
        NameCase{"bytes above 127 are kept", "\xFE\x80", "\x02\xFE\x80" + std::string(37, '.')}),
    [](const auto& info) { return test::caseName(info.param.what); });

struct TagLevelCase {
  const char* what;
  std::string tag;
  int level;
  std::string tagField;  // bytes 112-127, or empty when the record is refused
  unsigned char levelByte;
};

void PrintTo(const TagLevelCase& c, std::ostream* out) {
  *out << c.what;
}

class TagAndLevelBytes : public ::testing::TestWithParam<TagLevelCase> {};

TEST_P(TagAndLevelBytes, LandInBothWordsAndTheTagField) {
  const TagLevelCase& c = GetParam();
  NameField name = buildNameField("X");
  if (c.tagField.empty()) {
    try {
      buildRecord(name, c.level, c.tag);
      FAIL() << c.what << ": accepted";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.message(), failure::illegalFunctionCall) << c.what;
    }
    return;
  }
  std::string bytes = bytesOf(buildRecord(name, c.level, c.tag));
  EXPECT_EQ(bytes.substr(112), c.tagField) << c.what;
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.levelByte) << c.what;
  EXPECT_EQ(bytes[1], '\0') << c.what;
  EXPECT_EQ(static_cast<unsigned char>(bytes[64]), c.levelByte) << c.what;
  EXPECT_EQ(bytes[65], '\0') << c.what;
}

// The level cases take both ends of the range 0 to 255 and the value just outside each. The tag
// cases take lengths either side of 15 (kept whole, then cut) and of 255 (cut, then refused).
INSTANTIATE_TEST_SUITE_P(
    ConferenceRecord, TagAndLevelBytes,
    ::testing::Values(
        TagLevelCase{"five-character tag", "ABCDE", 200,
                     "\x05"
                     "ABCDE" +
                         std::string(10, ' '),
                     0xC8},
        TagLevelCase{"empty tag", "", 200, std::string(1, '\0') + std::string(15, ' '), 0xC8},
        TagLevelCase{"15-character tag", "ABCDEFGHIJKLMNO", 200,
                     "\x0F"
                     "ABCDEFGHIJKLMNO",
                     0xC8},
        TagLevelCase{"16-character tag keeps 15", "ABCDEFGHIJKLMNOP", 200,
                     "\x0F"
                     "ABCDEFGHIJKLMNO",
                     0xC8},
        TagLevelCase{"255-character tag keeps 15", std::string(255, 'T'), 200,
                     "\x0F" + std::string(15, 'T'), 0xC8},
        TagLevelCase{"256-character tag is refused", std::string(256, 'T'), 200, "", 0},
        TagLevelCase{"level 0", "T", 0, "\x01T" + std::string(14, ' '), 0x00},
        TagLevelCase{"level 255", "T", 255, "\x01T" + std::string(14, ' '), 0xFF},
        TagLevelCase{"level 256 is refused", "T", 256, "", 0},
        TagLevelCase{"level -1 is refused", "T", -1, "", 0}),
    [](const auto& info) { return test::caseName(info.param.what); });

// --- Reading ----------------------------------------------------------------------------------

TEST(ConferenceFile, ReadsAFileCutShortAtEverySize) {
  TemporaryBbs directory;
  BbsDirectory bbs(directory.path());
  const std::string whole = patternRecords(4);
  directory.write(fileName, whole);
  // Sizes go down so that each resize only cuts: growing the file would fill it with zeros instead
  // of the pattern. The condition lets size 0 run too; after it the unsigned size wraps to its
  // maximum, and adding 1 gives 0, which ends the loop.
  for (std::size_t size = 400; size + 1 > 0; --size) {
    SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
    std::filesystem::resize_file(directory.pathOf(fileName), size);
    ConferenceFile file = openConferenceFile(bbs, fileName, false);
    RecordBuffer buffer;
    // The end shows only when a read comes up short, so an exact multiple needs one read more. 200
    // bytes take 2 reads: 128 bytes, then 72 bytes and 56 zeros. 256 bytes take 3: two full ones,
    // then 128 zeros.
    const std::size_t wholeRecords = size / recordSize;
    std::size_t reads = 0;
    do {
      const ConferenceRecord& record = file.readRecord(buffer);
      std::size_t start = reads * recordSize;
      std::size_t got = size > start ? std::min(recordSize, size - start) : 0;
      std::string expected = whole.substr(start, got) + std::string(recordSize - got, '\0');
      ASSERT_EQ(bytesOf(record), expected) << "read " << reads + 1;
      EXPECT_EQ(nameFieldIn(buffer), expected.substr(3, 40)) << "read " << reads + 1;
      ++reads;
      EXPECT_EQ(file.atEnd(), reads > wholeRecords) << "after read " << reads;
      ASSERT_LE(reads, wholeRecords + 1);
    } while (!file.atEnd());
    EXPECT_EQ(reads, wholeRecords + 1);
    // The position counts the bytes taken from the file, not the zeros filled in after them.
    EXPECT_EQ(file.position(), size);
    file.close();
  }
}

TEST(ConferenceFile, AMissingFileIsCreatedEmptyAndEndsAtTheFirstRead) {
  TemporaryBbs directory;
  BbsDirectory bbs(directory.path());
  ConferenceFile file = openConferenceFile(bbs, fileName, true);
  RecordBuffer buffer;
  EXPECT_EQ(bytesOf(file.readRecord(buffer)), std::string(128, '\0'));
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ(file.position(), 0u);
  file.close();
  EXPECT_EQ(directory.read(fileName), "");
}

TEST(ConferenceFile, ReadsRecordsAcrossBlockBoundaries) {
  TemporaryBbs directory;
  constexpr std::size_t records = 2 * ConferenceFile::recordsPerBlock + 276;
  std::string bytes(records * recordSize, 'x');
  for (std::size_t k = 0; k < records; ++k) {
    // Numbers the records in their first four bytes, 1000, 1001 and so on, so a record delivered
    // out of place shows.
    bytes.replace(k * recordSize, 4, std::to_string(1000 + k).substr(0, 4));
  }
  directory.write(fileName, bytes);
  ConferenceFile file = openConferenceFile(BbsDirectory(directory.path()), fileName, false);
  RecordBuffer buffer;
  std::size_t reads = 0;
  do {
    const ConferenceRecord& record = file.readRecord(buffer);
    // The last read goes past the end and has no counterpart in `bytes`.
    if (reads < records) {
      ASSERT_EQ(bytesOf(record), bytes.substr(reads * recordSize, recordSize)) << reads;
    }
    ++reads;
  } while (!file.atEnd());
  EXPECT_EQ(reads, records + 1);
}

// The buffers hold the block the file read ahead, so whichever buffer a read is given, and
// however long it lives, each holds the record it was last given.
TEST(ConferenceFile, EveryBufferHoldsItsOwnRecordWhateverReadsInBetween) {
  TemporaryBbs directory;
  constexpr std::size_t records = 2 * ConferenceFile::recordsPerBlock + 76;
  const std::string whole = patternRecords(records);
  directory.write(fileName, whole);
  auto expected = [&](std::size_t k) { return whole.substr(k * recordSize, recordSize); };
  // Optional, so that the file object can be destroyed below while the buffers live on.
  std::optional<ConferenceFile> file =
      openConferenceFile(BbsDirectory(directory.path()), fileName, false);
  RecordBuffer first;
  RecordBuffer second;
  std::size_t next = 0;
  // Two records a turn, alternating between the buffers, until the reads are about 200 records
  // past the first block. The first buffer is checked again after the second has been read into.
  for (; next + 1 < ConferenceFile::recordsPerBlock + 200; next += 2) {
    ASSERT_EQ(bytesOf(file->readRecord(first)), expected(next)) << next;
    ASSERT_EQ(bytesOf(file->readRecord(second)), expected(next + 1)) << next + 1;
    ASSERT_EQ(bytesOf(first.record()), expected(next)) << next;
    ASSERT_EQ(nameFieldIn(first), expected(next).substr(3, 40)) << next;
  }
  // A buffer taken over, and one moved away from and read into again.
  RecordBuffer taken = std::move(first);
  // The loop stepped `next` on by 2 after its last reads, so `first` held record next - 2 when it
  // was moved.
  EXPECT_EQ(bytesOf(taken.record()), expected(next - 2));
  EXPECT_EQ(bytesOf(file->readRecord(taken)), expected(next++));
  EXPECT_EQ(bytesOf(file->readRecord(first)), expected(next++));
  second = RecordBuffer();
  EXPECT_EQ(bytesOf(file->readRecord(second)), expected(next++));
  // `next` is not advanced here, so it still names the record `taken` holds when the file is gone.
  EXPECT_EQ(bytesOf(file->readRecord(taken)), expected(next));
  // The file gone, its last record is still held.
  file->close();
  file.reset();
  EXPECT_EQ(bytesOf(taken.record()), expected(next));
  EXPECT_EQ(nameFieldIn(taken), expected(next).substr(3, 40));
}

// --- Appending --------------------------------------------------------------------------------

TEST(ConferenceFile, AppendsAfterTheScanAtTheEndOfTheFile) {
  TemporaryBbs directory;
  const std::string existing = patternRecords(3);
  directory.write(fileName, existing);
  ConferenceFile file = openConferenceFile(BbsDirectory(directory.path()), fileName, true);
  RecordBuffer buffer;
  int reads = 0;
  do {
    file.readRecord(buffer);
    ++reads;
  } while (!file.atEnd());
  // Three full reads and the empty one that reports the end. That leaves the position at 3 * 128 =
  // 384, where the first append goes.
  ASSERT_EQ(reads, 4);
  ASSERT_EQ(file.position(), 384u);

  ConferenceRecord first = buildRecord(buildNameField("Fourth"), 200, "FOUR");
  ConferenceRecord second = buildRecord(buildNameField("Fifth"), 10, "FIVE");
  file.appendRecord(first);
  // An append takes back the end that the scan reported and moves the position on by 128.
  EXPECT_FALSE(file.atEnd());
  EXPECT_EQ(file.position(), 512u);
  file.appendRecord(second);
  EXPECT_EQ(file.position(), 640u);
  // Nothing lies past the appended records.
  EXPECT_EQ(bytesOf(file.readRecord(buffer)), std::string(128, '\0'));
  EXPECT_TRUE(file.atEnd());
  file.close();

  EXPECT_EQ(directory.read(fileName), existing + bytesOf(first) + bytesOf(second));
}

// Another program changes SFMCONF.DAT between the review and an append. Writing at the
// counted position would overwrite its records or leave a hole of zero bytes; writing at
// the new end would give the record a number other than the one offered.
struct OutsideChange {
  const char* what;
  std::function<void(const TemporaryBbs&, const std::string& existing)> change;
  std::optional<std::string> left;  // SFMCONF.DAT afterwards; nullopt: no such file
};

void PrintTo(const OutsideChange& c, std::ostream* out) {
  *out << c.what;
}

class AppendAfterOutsideChange : public ::testing::TestWithParam<OutsideChange> {};

TEST_P(AppendAfterOutsideChange, WritesNothing) {
  const OutsideChange& c = GetParam();
  TemporaryBbs directory;
  const std::string existing = patternRecords(3);
  directory.write(fileName, existing);
  ConferenceFile file = openConferenceFile(BbsDirectory(directory.path()), fileName, true);
  RecordBuffer buffer;
  do {
    file.readRecord(buffer);
  } while (!file.atEnd());
  ConferenceRecord first = buildRecord(buildNameField("Fourth"), 200, "FOUR");
  // This append succeeds, so the refusal below shows that the file is checked before a later
  // append too, not just before the first.
  file.appendRecord(first);

  c.change(directory, existing + bytesOf(first));
  try {
    file.appendRecord(buildRecord(buildNameField("Fifth"), 10, "FIVE"));
    FAIL() << c.what << ": the record was written";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.message(), failure::pathFileAccessError) << c.what;
    EXPECT_FALSE(failure.cause().empty()) << c.what;
  }
  file.close();
  if (c.left) {
    EXPECT_EQ(directory.read(fileName), *c.left) << c.what;
  } else {
    EXPECT_FALSE(std::filesystem::exists(directory.pathOf(fileName))) << c.what;
  }
}

void truncateTo(const TemporaryBbs& directory, std::size_t size) {
  std::filesystem::resize_file(directory.pathOf(fileName), size);
}

// In the first three cases the size no longer matches the expected 512 bytes: it is 0, 128 or 640.
// In the last two the open file keeps its 512 bytes, since on POSIX systems a rename or removal
// affects only the path; the append has to notice that the path no longer leads to that file.
INSTANTIATE_TEST_SUITE_P(
    ConferenceFile, AppendAfterOutsideChange,
    ::testing::Values(
        OutsideChange{"truncated to nothing",
                      [](const TemporaryBbs& d, const std::string&) { truncateTo(d, 0); }, ""},
        OutsideChange{"truncated to one record",
                      [](const TemporaryBbs& d, const std::string&) { truncateTo(d, 128); },
                      patternRecords(1)},
        OutsideChange{"extended by a record",
                      [](const TemporaryBbs& d, const std::string& now) {
                        d.write(fileName, now + patternRecords(1));
                      },
                      patternRecords(3) +
                          bytesOf(buildRecord(buildNameField("Fourth"), 200, "FOUR")) +
                          patternRecords(1)},
        OutsideChange{"replaced by another file",
                      [](const TemporaryBbs& d, const std::string&) {
                        d.write("REPLACEMENT", "other");
                        std::filesystem::rename(d.pathOf("REPLACEMENT"), d.pathOf(fileName));
                      },
                      "other"},
        OutsideChange{"removed",
                      [](const TemporaryBbs& d, const std::string&) {
                        std::filesystem::remove(d.pathOf(fileName));
                      },
                      std::nullopt}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in these names, so "extended by a
      // record" becomes "extended_by_a_record".
      std::string name = info.param.what;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

class PartialRecordRefusal : public ::testing::TestWithParam<std::size_t> {};

// A record appended after 200 bytes would begin inside the second 128-byte slot, and later reads
// would mix the two. The refusal therefore comes at opening, before anything is written.
TEST_P(PartialRecordRefusal, LeavesTheFileUntouched) {
  TemporaryBbs directory;
  const std::string bytes = patternRecords(3).substr(0, GetParam());
  directory.write(fileName, bytes);
  BbsDirectory bbs(directory.path());
  try {
    openConferenceFile(bbs, fileName, true);
    FAIL() << "a file of " << GetParam() << " bytes was accepted for appending";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.message(), failure::pathFileAccessError);
  }
  EXPECT_EQ(directory.read(fileName), bytes);
  // Reading alone (the search passes) still takes it.
  ConferenceFile reader = openConferenceFile(bbs, fileName, false);
  RecordBuffer buffer;
  reader.readRecord(buffer);
  // One read of a 1 or 127 byte file falls short and reports the end; with 129, 200 or 383 bytes
  // the first record is whole and the end is still ahead.
  EXPECT_EQ(reader.atEnd(), GetParam() < recordSize);
}

INSTANTIATE_TEST_SUITE_P(ConferenceFile, PartialRecordRefusal,
                         ::testing::Values(1, 127, 129, 200, 383),
                         [](const auto& info) { return std::to_string(info.param) + "_bytes"; });

struct FullDiskCase {
  const char* what;
  rlim_t sizeLimit;
  int appends;
  // A multiple of 128: the record that failed must leave no bytes behind.
  std::size_t sizeAfter;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
  *out << c.what;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

// The child gets a file size limit; writes beyond it store what fits, then fail with EFBIG.
TEST_P(FullDisk, NeverLeavesATornRecord) {
  const FullDiskCase& c = GetParam();
  TemporaryBbs directory;
  const std::string existing = patternRecords(3);
  directory.write(fileName, existing);
  ConferenceRecord record = buildRecord(buildNameField("Overflowing"), 200, "OVER");

  // The size limit binds a whole process, so a child takes it on and the test process stays
  // unrestricted.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // SIGXFSZ would by default kill the child at a write beyond the limit; ignored, it lets the
  // write fail so that appendRecord can handle it. The child reports through its exit code, since
  // assertions failing in it would not reach the parent's results. It leaves by _exit, which skips
  // the exit handlers and buffered output copied from the parent.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{c.sizeLimit, c.sizeLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    int outcome = 11;  // every append succeeded
    try {
      ConferenceFile file = openConferenceFile(BbsDirectory(directory.path()), fileName, true);
      RecordBuffer buffer;
      do {
        file.readRecord(buffer);
      } while (!file.atEnd());
      for (int i = 0; i < c.appends; ++i) file.appendRecord(record);
      file.close();
    } catch (const RunFailure& failure) {
      // Only the disk-full message gives 0; a RunFailure with another message gives 12, other
      // exceptions 13.
      outcome = failure.message() == failure::diskFull ? 0 : 12;
    } catch (...) {
      outcome = 13;
    }
    ::_exit(outcome);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only when the child exited by itself, not when a signal killed it.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << " (10 setrlimit, 11 no failure, 12 message)";

  std::string after = directory.read(fileName).value();
  ASSERT_EQ(after.size(), c.sizeAfter) << c.what;
  EXPECT_EQ(after.substr(0, existing.size()), existing) << c.what;
  for (std::size_t at = existing.size(); at < after.size(); at += recordSize) {
    EXPECT_EQ(after.substr(at, recordSize), bytesOf(record)) << c.what << " at " << at;
  }
}

// With the limit 384 + 50 = 434 the system stores 50 bytes before refusing, and these have to be
// gone again: 384. With 512 + 127 = 639 the first append fills 384 to 511, the second stores 127
// of its 128 bytes, and the file must return to 512.
INSTANTIATE_TEST_SUITE_P(
    ConferenceFile, FullDisk,
    ::testing::Values(FullDiskCase{"part of the record fits", 384 + 50, 1, 384},
                      FullDiskCase{"no byte fits", 384, 1, 384},
                      FullDiskCase{"the second record does not fit", 512 + 127, 2, 512}),
    [](const auto& info) { return test::caseName(info.param.what); });

}  // namespace
}  // namespace quillset
