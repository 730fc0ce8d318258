#include "cnf/cnf_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "failure/run_failure.h"
#include "files/bbs_file_names.h"

namespace quillset {

namespace {

constexpr char endOfFileMark = '\x1A';
constexpr std::string_view lineEnd = "\r\n";
constexpr const char* badFileNumber = "Bad file number";

// The earlier .cnf is kept under a name longer than its own. Decided for the longest process
// id, not this run's, so that whether a hub name works does not change from one run to the
// next, and --check can say it beforehand.
void refuseATooLongKeptName(const BbsDirectory& directory, std::string_view cnfHubName) {
  std::optional<std::string> earlier = directory.resolve(cnfNameFor(cnfHubName));
  if (!earlier || directory.kindOf(*earlier) != BbsDirectory::EntryKind::regularFile) return;
  if (cnfCompanionNameTooLong(cnfHubName)) {
    throw RunFailure(
        failure::badFileName,
        {.operation = Operation::copying, .file = *earlier, .target = keptCnfNameFor(*earlier)},
        std::strerror(ENAMETOOLONG));
  }
}

}  // namespace

CnfFile::CnfFile(ReplacementFile replacement)
    : file_(std::move(replacement.file())), name_(replacement.name()) {
  replacement_.emplace(std::move(replacement));
  buffer_.reserve(bufferLimit + 256);
}

CnfFile::CnfFile(FileHandle file) : file_(std::move(file)), name_(file_.name()) {
  std::uint64_t size = file_.size();
  std::uint64_t start = size;
  if (size > 0) {
    std::uint64_t window = std::min<std::uint64_t>(endMarkWindow, size);
    std::array<char, endMarkWindow> tail{};
    file_.seek(size - window);
    std::size_t got = file_.read(tail.data(), static_cast<std::size_t>(window));
    auto mark = std::find(tail.begin(), tail.begin() + got, endOfFileMark);
    if (mark != tail.begin() + got) {
      start = size - window + static_cast<std::uint64_t>(mark - tail.begin());
      // What follows the mark is overwritten; cutting it keeps no stale bytes behind the
      // new lines when they are shorter than what they replace.
      file_.truncate(start);
    }
  }
  file_.seek(start);
  written_ = start;
  buffer_.reserve(bufferLimit + 256);
}

CnfFile::CnfFile(CnfFile&& other) noexcept
    : file_(std::move(other.file_)),
      name_(std::move(other.name_)),
      buffer_(std::exchange(other.buffer_, {})),
      lineEnds_(std::exchange(other.lineEnds_, {})),
      written_(other.written_) {
  if (other.replacement_) replacement_.emplace(std::move(*other.replacement_));
  other.replacement_.reset();
}

CnfFile& CnfFile::operator=(CnfFile&& other) noexcept {
  if (this != &other) {
    try {
      flush();
    } catch (...) {
      // The file being replaced had its chance to report at close().
    }
    file_ = std::move(other.file_);
    name_ = std::move(other.name_);
    replacement_.reset();
    if (other.replacement_) replacement_.emplace(std::move(*other.replacement_));
    other.replacement_.reset();
    buffer_ = std::exchange(other.buffer_, {});
    lineEnds_ = std::exchange(other.lineEnds_, {});
    written_ = other.written_;
  }
  return *this;
}

CnfFile::~CnfFile() {
  try {
    flush();
  } catch (...) {
    // A destructor cannot report; close() does.
  }
}

void CnfFile::writeLine(std::string_view text) {
  if (!file_.isOpen()) {
    throw RunFailure(badFileNumber, {Operation::writingCnfLine}, {}, Condition::notOpen);
  }
  buffer_.append(text);
  buffer_.append(lineEnd);
  lineEnds_.push_back(buffer_.size());
  if (buffer_.size() >= bufferLimit) flush();
}

void CnfFile::close() {
  if (replacement_) {
    buffer_.clear();
    lineEnds_.clear();
    file_ = FileHandle();
    replacement_.reset();
    return;
  }
  if (!file_.isOpen()) return;
  flush();
  file_.sync();
  file_.close();
}

void CnfFile::commit() {
  if (!replacement_) {
    close();
    return;
  }
  flush();
  file_.sync();
  file_.close();
  replacement_->install(keptCnfNameFor(replacement_->earlierName()));
  replacement_.reset();
}

void CnfFile::flush() {
  if (buffer_.empty() || !file_.isOpen()) return;
  try {
    file_.writeAll(buffer_.data(), buffer_.size());
  } catch (const RunFailure&) {
    // Keep the whole lines that reached the file and cut a torn last one, so the mail program
    // never reads half a setting. The lines not written are dropped: a later close must not
    // fail on them a second time.
    try {
      std::uint64_t stored = file_.position() - written_;
      auto kept = std::upper_bound(lineEnds_.begin(), lineEnds_.end(), stored);
      std::uint64_t keep = kept == lineEnds_.begin() ? 0 : *(kept - 1);
      file_.truncate(written_ + keep);
      file_.seek(written_ + keep);
      written_ += keep;
    } catch (const RunFailure&) {
      // The file is left as the failed write left it; the first failure is the one to report.
    }
    buffer_.clear();
    lineEnds_.clear();
    throw;
  }
  written_ += buffer_.size();
  buffer_.clear();
  lineEnds_.clear();
}

CnfFile openCnfFile(const BbsDirectory& directory, std::string_view name) {
  return CnfFile(directory.openForUpdate(name));
}

void openCnfFiles(const BbsDirectory& directory, std::string_view cnfHubName,
                  std::optional<CnfFile>& cnfFile, std::optional<HubListFile>& hubList) {
  // Checked on the bare name: an empty one would otherwise create a file named ".cnf".
  if (!BbsDirectory::namesAFile(cnfHubName)) {
    throw RunFailure(failure::badFileName, {Operation::opening, cnfNameFor(cnfHubName)});
  }
  refuseATooLongKeptName(directory, cnfHubName);
  cnfFile.emplace(ReplacementFile::begin(directory, cnfNameFor(cnfHubName)));
  hubList.emplace(openHubList(directory, cnfHubName));
}

}  // namespace quillset
