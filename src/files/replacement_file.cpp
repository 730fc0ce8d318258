#include "files/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "failure/run_failure.h"
#include "files/bbs_file_names.h"

namespace quillset {

namespace {

// Enough for any chain of links the system itself would follow.
constexpr int mostLinkHops = 40;

std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a symbolic link at `path` leads, followed to its end (a link to nothing included, so
// the file is made where the link says); `path` itself for any other entry.
std::string whereItLeads(std::string path) {
  for (int hop = 0; hop < mostLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(status.st_size) + 1);
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) return path;
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.starts_with('/') ? next : parentOf(path) + "/" + next;
  }
  return path;
}

// A temporary of this program for `name`, cut to the longest name a file may have: a name
// that fits as a file must never fail for its temporary.
std::string fittingTemporaryName(std::string_view name) {
  std::string temporary = BbsDirectory::temporaryNameFor(name);
  if (temporary.size() > longestFileName) temporary.resize(longestFileName);
  return temporary;
}

}  // namespace

ReplacementFile::ReplacementFile(const BbsDirectory& directory, std::string name,
                                 std::string earlierName, std::string target, std::string temporary,
                                 FileHandle file, bool earlier)
    : directory_(directory),
      name_(std::move(name)),
      earlierName_(std::move(earlierName)),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      file_(std::move(file)),
      earlier_(earlier) {}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : directory_(other.directory_),
      name_(std::move(other.name_)),
      earlierName_(std::move(other.earlierName_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      file_(std::move(other.file_)),
      earlier_(other.earlier_) {}

ReplacementFile::~ReplacementFile() {
  discard();
}

ReplacementFile ReplacementFile::begin(const BbsDirectory& directory, std::string_view name) {
  const FailedStep opening{Operation::opening, std::string(name)};
  if (!BbsDirectory::namesAFile(name)) throw RunFailure(failure::badFileName, opening);
  std::string entry = directory.resolve(name).value_or(std::string(name));
  std::string target = whereItLeads(directory.pathOf(entry));
  struct stat earlier {};
  bool exists = ::stat(target.c_str(), &earlier) == 0;
  if (exists && S_ISDIR(earlier.st_mode)) raiseFileFailure(EISDIR, {Operation::opening, entry});
  bool earlierFile = exists && S_ISREG(earlier.st_mode);

  std::string temporary = parentOf(target) + "/" + fittingTemporaryName(baseOf(target));
  // Private until it has the earlier file's mode; a new file gets what any new file gets.
  int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                          earlierFile ? 0600 : 0666);
  if (descriptor < 0) raiseFileFailure(errno, {Operation::opening, entry});
  // Its failures name the file it stands in for. From here the replacement owns the temporary
  // and removes it on any failure.
  FileHandle file(descriptor, BbsDirectory::temporaryNameFor(entry));
  // An earlier file spelled otherwise than the program spells the name moves to its kept
  // name, and the new one takes the program's spelling, as a file made afresh would.
  bool respelled = earlierFile && entry != name && target == directory.pathOf(entry);
  std::string newName = respelled ? std::string(name) : entry;
  ReplacementFile replacement(directory, newName, entry,
                              respelled ? directory.pathOf(newName) : target, temporary,
                              std::move(file), earlierFile);
  if (earlierFile) {
    // A root run must not turn the sysop's file into root's; where the owner cannot be given,
    // the mode still can, and where neither can the temporary stays private.
    (void)::fchown(descriptor, earlier.st_uid, earlier.st_gid);
    if (::fchmod(descriptor, earlier.st_mode & 07777) != 0 && errno != EPERM && errno != ENOSYS &&
        errno != EOPNOTSUPP) {
      raiseFileFailure(errno, {Operation::writing, entry});
    }
  }
  return replacement;
}

void ReplacementFile::install(std::string_view keptAs) {
  const FailedStep writing{Operation::writing, name_};
  if (file_.isOpen()) {
    file_.sync();
    file_.close();
  }
  const std::string earlierPath = directory_.pathOf(earlierName_);
  const bool throughLink = target_ != directory_.pathOf(name_);
  const bool respelled = earlierName_ != name_ && !throughLink;
  if (earlier_) {
    const FailedStep keeping{
        .operation = Operation::copying, .file = earlierName_, .target = std::string(keptAs)};
    std::string kept = directory_.resolve(keptAs).value_or(std::string(keptAs));
    if (directory_.isDirectoryEntry(kept)) {
      throw RunFailure(failure::pathFileAccessError, keeping, "target is a directory",
                       Condition::targetIsDirectory);
    }
    // The earlier file itself becomes the kept one. Under the same spelling it gets its second
    // name first, so that the configuration file is there at every moment; respelled, its
    // name goes.
    std::string second = fittingTemporaryName(kept);
    auto moveToKept = [&] {
      if (::rename(earlierPath.c_str(), directory_.pathOf(kept).c_str()) != 0) {
        raiseFileFailure(errno, keeping);
      }
    };
    if (throughLink) {
      // Where the file lies elsewhere, a copy keeps it here.
      directory_.copyFile(earlierName_, kept);
    } else if (respelled) {
      moveToKept();
    } else if (::link(earlierPath.c_str(), directory_.pathOf(second).c_str()) == 0) {
      if (::rename(directory_.pathOf(second).c_str(), directory_.pathOf(kept).c_str()) != 0) {
        int error = errno;
        ::unlink(directory_.pathOf(second).c_str());
        raiseFileFailure(error, keeping);
      }
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
      // No second name here (a file system without links, or another user's file): the file
      // itself moves, and until the new one follows a moment later there is no .cnf.
      moveToKept();
    } else {
      raiseFileFailure(errno, keeping);
    }
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) raiseFileFailure(errno, writing);
  temporary_.clear();
  BbsDirectory(parentOf(target_)).syncEntries(writing);
  if (throughLink && earlier_) directory_.syncEntries(writing);
}

void ReplacementFile::discard() noexcept {
  file_ = FileHandle();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace quillset
