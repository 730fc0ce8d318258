/*
 * Wraps the POSIX file calls so that a failed step is raised as RunFailure, carrying a standard
 * message, the step and the system's reason. BbsDirectory turns a name into the spelling found on
 * disk and opens it as a FileHandle, which owns the descriptor and does the reading and writing.
 * Replacing a file goes through a StagedCopy: the bytes are written to a temporary, given their
 * mode, flushed and closed, and only then renamed over the target. The questions about an entry
 * (kind, facts, access) mostly answer with an empty result instead of raising, except where the
 * directory cannot be listed.
 */
#include "files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "failure/run_failure.h"
#include "files/bbs_file_names.h"
#include "text/letter_case.h"

// The build asks for them (_FILE_OFFSET_BITS, _TIME_BITS); a 32-bit build without would fail on
// large files, late times and large inode numbers only on the sysop's machine.
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8 && sizeof(time_t) == 8,
              "64-bit file offsets, inode numbers and times on every machine");

namespace quillset {

namespace {

std::string systemReason(int error) {
  return std::strerror(error);
}

// The standard message for an operating-system failure.
const char* messageFor(int error) {
  switch (error) {
    case ENOENT:
      return failure::fileNotFound;
    case ENOSPC:
    // A file-size limit or a used-up quota stops a write just as a full disk does; the system's
    // reason that fail() adds still tells them apart.
    case EFBIG:
    case EDQUOT:
      return failure::diskFull;
    case ENOMEM:
      return failure::outOfMemory;
    case EIO:
      return failure::deviceIoError;
    case ENAMETOOLONG:
    case EINVAL:
      return failure::badFileName;
    default:
      return failure::pathFileAccessError;
  }
}

[[noreturn]] void fail(int error, FailedStep step) {
  throw RunFailure(messageFor(error), std::move(step), systemReason(error));
}

}  // namespace

void raiseFileFailure(int error, FailedStep step) {
  fail(error, std::move(step));
}

namespace {

// A step on an open file, which may be a temporary standing for the file it will become.
FailedStep stepOn(Operation operation, const std::string& name) {
  // For ".quillset-tmp-812-HUB.cnf" this gives "HUB.cnf", so the report names the file the user
  // knows and carries the temporary beside it. A name that is no temporary comes back unchanged.
  std::string_view file = BbsDirectory::targetOfTemporary(name);
  if (file == name) return {operation, name};
  return {.operation = operation, .file = std::string(file), .temporary = name};
}

// Only regular files are files here. The open does not wait, so a FIFO or a device in a file's
// place is refused instead of blocking the run for ever.
FileHandle openRegular(const std::string& path, const std::string& name, int flags,
                       const FailedStep& place) {
  // The mode 0666 counts only when the flags hold O_CREAT, and the process's umask reduces it.
  int descriptor = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) fail(errno, place);
  // The handle takes the descriptor before the checks below, so each failure they raise also
  // closes it.
  FileHandle file(descriptor, name);
  struct stat status {};
  // Asking the open descriptor, not the path, makes sure the file checked is the file opened, even
  // if the name is given to another meanwhile.
  if (::fstat(descriptor, &status) != 0) fail(errno, place);
  if (!S_ISREG(status.st_mode)) {
    throw RunFailure(failure::pathFileAccessError, place, "not a regular file",
                     Condition::notRegularFile);
  }
  // O_NONBLOCK was wanted only for the open. The other status flags are read first and written
  // back unchanged.
  int mode = ::fcntl(descriptor, F_GETFL);
  if (mode < 0 || ::fcntl(descriptor, F_SETFL, mode & ~O_NONBLOCK) != 0) fail(errno, place);
  return file;
}

// A copy's mode: the source's permission bits for a new file; a replaced file's own mode less
// the permission bits the source lacks (its owner kept where the process may set it). Where the
// mode cannot be set at all, the copy is kept only if it has no bit the source lacks.
void restrictPermissions(const FileHandle& copy, const FileHandle& source,
                         const struct stat* replaced, const FailedStep& place) {
  struct stat sourceStatus {};
  // Read before anything is changed, because giveOwnerAndMode passes one file as both copy and
  // source.
  if (::fstat(source.descriptor(), &sourceStatus) != 0) fail(errno, place);
  mode_t permissions = sourceStatus.st_mode & 0777;
  // The owner is set before the mode, since a change of owner may clear the set-user-ID and
  // set-group-ID bits. Its result is ignored: an ordinary process usually may not give files away.
  if (replaced != nullptr) {
    (void)::fchown(copy.descriptor(), replaced->st_uid, replaced->st_gid);
    // Only bits that both files have survive: replaced 0644 with source 0660 masks off 0117 and
    // leaves 0640. Bits above 0777 come from the replaced file alone.
    permissions = (replaced->st_mode & 07777) & ~(0777 & ~permissions);
  }
  if (::fchmod(copy.descriptor(), permissions) == 0) return;
  // Saved at once, because the fstat below may overwrite errno and the failure raised at the end
  // must report the fchmod error.
  int error = errno;
  // A file system without modes cannot set them; a copy that came out no wider than its
  // source (it is created private) is as safe as one whose mode was set.
  struct stat copyStatus {};
  // With one of these errors, a copy left at 0600 is kept beside a source of 0644 but refused
  // beside one of 0400, as 0200 is a bit that source lacks.
  bool noModes = error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
  if (noModes && ::fstat(copy.descriptor(), &copyStatus) == 0 &&
      (copyStatus.st_mode & 07777 & ~(sourceStatus.st_mode & 0777)) == 0) {
    return;
  }
  fail(error, place);
}

}  // namespace

// Takes ownership of the descriptor; a negative one counts as not open.
FileHandle::FileHandle(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {}

// The other handle is left with -1, so its destructor does not close the descriptor that now
// belongs here.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), name_(std::move(other.name_)) {}

// The file held so far is closed without a report; call close() first where its failure matters.
// The self-check keeps a handle from closing its own descriptor.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    name_ = std::move(other.name_);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

// Loops over short and interrupted reads, so a result smaller than `size` means the end of the
// file was reached, and 0 for a nonzero `size` means nothing was left.
std::size_t FileHandle::read(void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(descriptor_, out + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, stepOn(Operation::reading, name_));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void FileHandle::writeAll(const void* data, std::size_t size) {
  const auto* in = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(descriptor_, in + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, stepOn(Operation::writing, name_));
    }
    // A write that takes no bytes and reports no error would keep this loop running for ever, so
    // it is treated as a full disk.
    if (n == 0) fail(ENOSPC, stepOn(Operation::writing, name_));
    done += static_cast<std::size_t>(n);
  }
}

// Progress is kept in `appended` itself, so new data needs a fresh one: a `written` left over from
// an earlier call would skip that many bytes. O_APPEND stays set on the descriptor afterwards, so
// later writes through this handle also go to the end, whatever seek() says.
void FileHandle::appendAll(const void* data, std::size_t size, Appended& appended) {
  const FailedStep place = stepOn(Operation::writing, name_);
  int mode = ::fcntl(descriptor_, F_GETFL);
  if (mode < 0) fail(errno, place);
  if ((mode & O_APPEND) == 0 && ::fcntl(descriptor_, F_SETFL, mode | O_APPEND) != 0) {
    fail(errno, place);
  }
  const auto* in = static_cast<const char*>(data);
  while (appended.written < size) {
    ssize_t n = ::write(descriptor_, in + appended.written, size - appended.written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, place);
    }
    if (n == 0) fail(ENOSPC, place);
    // After an O_APPEND write the position stands just behind the bytes written. A first write of
    // 64 bytes that ends at 1064 therefore began at 1000. If another program appends between two
    // partial writes, the pieces are not adjacent, and `end` is more than `firstAt` plus
    // `written`.
    appended.end = position();
    if (appended.written == 0) appended.firstAt = appended.end - static_cast<std::uint64_t>(n);
    appended.written += static_cast<std::size_t>(n);
  }
}

std::uint64_t FileHandle::position() const {
  off_t at = ::lseek(descriptor_, 0, SEEK_CUR);
  if (at < 0) fail(errno, stepOn(Operation::positioning, name_));
  return static_cast<std::uint64_t>(at);
}

void FileHandle::seek(std::uint64_t position) {
  if (::lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) < 0) {
    fail(errno, stepOn(Operation::positioning, name_));
  }
}

// Uses fstat instead of seeking to the end, so the read and write position is not disturbed.
std::uint64_t FileHandle::size() const {
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) fail(errno, stepOn(Operation::examining, name_));
  return static_cast<std::uint64_t>(status.st_size);
}

FileIdentity FileHandle::identity() const {
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) fail(errno, stepOn(Operation::examining, name_));
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// A size beyond the present end lengthens the file with zero bytes. The position does not move, so
// a caller that cuts the file and writes on must seek first.
void FileHandle::truncate(std::uint64_t size) {
  while (::ftruncate(descriptor_, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) fail(errno, stepOn(Operation::truncating, name_));
  }
}

// Covers the file's contents and attributes, not its name in the directory; syncEntries flushes
// that.
void FileHandle::sync() {
  if (::fsync(descriptor_) != 0) fail(errno, stepOn(Operation::flushing, name_));
}

void FileHandle::close() {
  if (descriptor_ < 0) return;
  // Forgotten before the close, so neither the destructor nor a second close() can close a number
  // the system may have given to another file by then.
  int descriptor = std::exchange(descriptor_, -1);
  // Linux releases the descriptor even when close reports an error, so it is never retried.
  if (::close(descriptor) != 0 && errno != EINTR) fail(errno, stepOn(Operation::closing, name_));
}

BbsDirectory::BbsDirectory(std::string path) : path_(std::move(path)) {}

// Refuses "." and ".." as well, so an accepted name stands for an entry directly in the directory
// and cannot lead out of it.
bool BbsDirectory::namesAFile(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos && name != "." && name != "..";
}

// Joins without checking or resolving: the entry must already be spelled as on disk and have
// passed namesAFile.
std::string BbsDirectory::pathOf(std::string_view entry) const {
  return path_ + "/" + std::string(entry);
}

namespace {

// Lists the entries matching `name` ignoring case; raises RunFailure when the directory cannot
// be listed, since "no such file" would then be a guess.
std::vector<std::string> entriesMatching(const std::string& path, std::string_view name) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) {
    throw RunFailure(failure::pathFileAccessError, {Operation::lookingFor, std::string(name)},
                     "the directory cannot be listed to match the name in any letter case: " +
                         systemReason(errno),
                     Condition::directoryNotListable);
  }
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(directory)) {
    if (sameIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  // readdir gives entries in no fixed order; sorting makes resolve choose the same one in each
  // run.
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace

std::optional<std::string> BbsDirectory::resolve(std::string_view name) const {
  if (!namesAFile(name)) return std::nullopt;
  struct stat status {};
  // An exact spelling is found without listing the directory, so it works even where listing is
  // forbidden. lstat lets a symbolic link count although its target is missing.
  if (::lstat(pathOf(name).c_str(), &status) == 0) return std::string(name);
  std::vector<std::string> matches = entriesMatching(path_, name);
  if (matches.empty()) return std::nullopt;
  // If "sfmconf.dat" and "SfmConf.dat" both exist and "SFMCONF.DAT" is asked for, the second is
  // chosen, since capitals sort before small letters in byte order.
  return matches.front();
}

std::vector<std::string> BbsDirectory::entryNames() const {
  DIR* directory = ::opendir(path_.c_str());
  if (directory == nullptr) {
    raiseFileFailure(errno, {Operation::lookingFor, path_});
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(directory)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

// Unlike resolve, this lists the directory even when the exact spelling exists, so an exact match
// does not hide others that differ in case.
std::vector<std::string> BbsDirectory::spellingsOf(std::string_view name) const {
  if (!namesAFile(name)) return {};
  return entriesMatching(path_, name);
}

// stat follows symbolic links, so a link has the identity of its target, and a link to nothing
// gives nullopt although exists() is true for it. factsOf uses lstat and gives the link's own
// identity.
std::optional<FileIdentity> BbsDirectory::identityOf(std::string_view name) const {
  auto entry = resolve(name);
  struct stat status {};
  if (!entry || ::stat(pathOf(*entry).c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<BbsDirectory::EntryFacts> BbsDirectory::factsOf(std::string_view name) const {
  auto entry = resolve(name);
  struct stat status {};
  if (!entry || ::lstat(pathOf(*entry).c_str(), &status) != 0) return std::nullopt;
  EntryFacts facts;
  facts.entry = *entry;
  facts.regularFile = S_ISREG(status.st_mode);
  facts.hardLinks = status.st_nlink;
  facts.modified = status.st_mtime;
  facts.identity = {static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino)};
  if (S_ISLNK(status.st_mode)) {
    // A link's st_size is the length of its target. readlink writes no terminating NUL, so the
    // string is built from the length it returns.
    std::vector<char> target(static_cast<std::size_t>(status.st_size) + 1);
    ssize_t length = ::readlink(pathOf(*entry).c_str(), target.data(), target.size());
    // The "?" keeps linkTarget non-empty when the link cannot be read, so the entry still shows as
    // a link.
    facts.linkTarget = length > 0 ? std::string(target.data(), static_cast<std::size_t>(length))
                                  : std::string("?");
  }
  return facts;
}

BbsDirectory::EntryKind BbsDirectory::kindOf(std::string_view name) const {
  auto entry = resolve(name);
  if (!entry) return EntryKind::none;
  struct stat status {};
  // A link whose target is missing ends here as `none`, though the name itself resolves.
  if (::stat(pathOf(*entry).c_str(), &status) != 0) return EntryKind::none;
  if (S_ISREG(status.st_mode)) return EntryKind::regularFile;
  if (S_ISDIR(status.st_mode)) return EntryKind::directory;
  return EntryKind::other;
}

bool BbsDirectory::isDirectoryEntry(std::string_view name) const {
  auto entry = resolve(name);
  struct stat status {};
  return entry && ::lstat(pathOf(*entry).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::string> BbsDirectory::whyNotWritable(std::string_view name) const {
  std::string path = path_;
  // The empty name must be handled before resolve, which would reject it as naming no file.
  if (!name.empty()) {
    auto entry = resolve(name);
    if (!entry) return systemReason(ENOENT);
    path = pathOf(*entry);
  }
  // access() judges by the real user id and describes this moment only; a later open can still
  // fail and must be handled.
  if (::access(path.c_str(), W_OK) == 0) return std::nullopt;
  return systemReason(errno);
}

std::optional<std::string> BbsDirectory::whyNotReadable(std::string_view name) const {
  auto entry = resolve(name);
  if (!entry) return systemReason(ENOENT);
  if (::access(pathOf(*entry).c_str(), R_OK) == 0) return std::nullopt;
  return systemReason(errno);
}

std::optional<std::string> BbsDirectory::whyUnchangeable(std::string_view name) const {
#ifdef STATX_ATTR_IMMUTABLE
  auto entry = resolve(name);
  if (!entry) return std::nullopt;
  // Asked of the entry itself, without opening it: the flags show also to a user who may not
  // read the file, and a link is no file of its own to keep.
  struct statx status {};
  if (::statx(AT_FDCWD, pathOf(*entry).c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &status) != 0 ||
      !S_ISREG(status.stx_mode)) {
    return std::nullopt;
  }
  // The mask tells which attributes the file system reports. A bit missing there means the answer
  // is unknown, so it is not taken as marked.
  auto marked = [&](std::uint64_t attribute) {
    return (status.stx_attributes_mask & attribute) != 0 &&
           (status.stx_attributes & attribute) != 0;
  };
  // A file with both marks is reported as immutable, the stricter of the two.
  if (marked(STATX_ATTR_IMMUTABLE)) return "it is marked immutable";
  if (marked(STATX_ATTR_APPEND)) return "it is marked append-only";
#else
  (void)name;  // a C library without statx: the run then finds out for itself
#endif
  return std::nullopt;
}

FileHandle BbsDirectory::openForReading(std::string_view name) const {
  const FailedStep place{Operation::opening, std::string(name)};
  // Checked apart from resolve, which answers nullopt both for a bad name and for a missing file,
  // so that the two get different messages.
  if (!namesAFile(name)) throw RunFailure(failure::badFileName, place);
  auto entry = resolve(name);
  if (!entry) throw RunFailure(failure::fileNotFound, place);
  // The handle carries the spelling on disk, while a failure to open reports the name as it was
  // asked for.
  return openRegular(pathOf(*entry), *entry, O_RDONLY, place);
}

FileHandle BbsDirectory::openForUpdate(std::string_view name) const {
  const FailedStep place{Operation::openingForWriting, std::string(name)};
  if (!namesAFile(name)) throw RunFailure(failure::badFileName, place);
  // Resolving first keeps O_CREAT from making "SFMCONF.DAT" beside an existing "sfmconf.dat".
  std::string entry = resolve(name).value_or(std::string(name));
  return openRegular(pathOf(entry), entry, O_RDWR | O_CREAT, place);
}

// A name that resolves to nothing counts as success, and so does a file that vanishes before the
// unlink. A symbolic link is removed itself, its target left alone; a directory is refused.
bool BbsDirectory::removeFile(std::string_view name) const {
  auto entry = resolve(name);
  if (!entry) return true;
  struct stat status {};
  if (::lstat(pathOf(*entry).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return false;
  return ::unlink(pathOf(*entry).c_str()) == 0 || errno == ENOENT;
}

// Takes over a temporary that already exists. Only the directory's address is kept, so the
// BbsDirectory must outlive the copy and must not move.
StagedCopy::StagedCopy(const BbsDirectory& directory, std::string temporary, std::string target,
                       FailedStep step)
    : directory_(&directory),
      temporary_(std::move(temporary)),
      target_(std::move(target)),
      step_(std::move(step)) {}

// The other's temporary name is emptied explicitly, because a plain string move does not promise
// an empty source, and a name left there would make its destructor delete the file.
StagedCopy::StagedCopy(StagedCopy&& other) noexcept
    : directory_(other.directory_),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)),
      step_(std::move(other.step_)) {}

StagedCopy::~StagedCopy() {
  if (!temporary_.empty()) ::unlink(directory_->pathOf(temporary_).c_str());
}

// rename replaces the target in one step, so the name stands for either the old file or the
// complete new one. On failure the temporary's name is kept and the destructor removes the file.
// Call it once only; syncEntries is still needed to make the rename last through a power loss.
void StagedCopy::commit() {
  if (::rename(directory_->pathOf(temporary_).c_str(), directory_->pathOf(target_).c_str()) != 0) {
    fail(errno, step_);
  }
  temporary_.clear();
}

// Both names are used without resolve, so they must be spelled as on disk. Passing the file as
// copy and source makes its own permission bits the upper limit: 0600 taking the place of 0664
// stays 0600.
void BbsDirectory::giveOwnerAndMode(std::string_view replaced, std::string_view entry) const {
  FailedStep place{
      .operation = Operation::moving, .file = std::string(entry), .target = std::string(replaced)};
  FileHandle file = openRegular(pathOf(entry), std::string(entry), O_RDONLY, place);
  struct stat replacedStatus {};
  if (::stat(pathOf(replaced).c_str(), &replacedStatus) != 0) fail(errno, place);
  restrictPermissions(file, file, &replacedStatus, place);
}

// The name depends only on the process id and the target, so one process can have just one staged
// copy for a given target at a time.
std::string BbsDirectory::temporaryNameFor(std::string_view target) {
  return std::string(temporaryPrefix) + std::to_string(::getpid()) + "-" + std::string(target);
}

std::string_view BbsDirectory::targetOfTemporary(std::string_view name) {
  if (!name.starts_with(temporaryPrefix)) return name;
  std::string_view rest = name.substr(temporaryPrefix.size());
  // Only the first dash ends the process id, so ".quillset-tmp-812-NORTH-1.cnf" gives
  // "NORTH-1.cnf" whole. The view returned points into `name` and must not outlive it.
  std::size_t dash = rest.find('-');
  return dash == std::string_view::npos ? name : rest.substr(dash + 1);
}

void BbsDirectory::copyFile(std::string_view from, std::string_view to) const {
  stageCopy(from, to).commit();
}

StagedCopy BbsDirectory::stageCopy(std::string_view from, std::string_view to) const {
  const FailedStep place{
      .operation = Operation::copying, .file = std::string(from), .target = std::string(to)};
  if (!namesAFile(to)) throw RunFailure(failure::badFileName, place);
  FileHandle source = openForReading(from);
  // An existing file keeps its spelling on disk; `to` as given is used only for a new one.
  std::string target = resolve(to).value_or(std::string(to));

  // The copy replaces the name: a link there is replaced, never followed, and only a file
  // there has an owner and mode to keep.
  struct stat targetStatus {};
  bool targetExists = ::lstat(pathOf(target).c_str(), &targetStatus) == 0;
  bool replacesAFile = targetExists && S_ISREG(targetStatus.st_mode);
  if (targetExists && S_ISDIR(targetStatus.st_mode)) {
    throw RunFailure(failure::pathFileAccessError, place, "target is a directory",
                     Condition::targetIsDirectory);
  }

  std::string temporaryName = temporaryNameFor(target);
  // Private until its mode is set, so nobody can open it meanwhile with more rights.
  int descriptor = ::open(pathOf(temporaryName).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_EXCL | O_CLOEXEC, 0600);
  // O_EXCL makes an existing temporary of this name a failure instead of overwriting it. No
  // StagedCopy exists yet, so that other file is not removed either.
  if (descriptor < 0) fail(errno, place);
  FileHandle temporary(descriptor, temporaryName);
  // From here the staged copy owns the temporary and removes it on any failure.
  StagedCopy staged(*this, temporaryName, target, place);
  std::vector<char> block(1 << 20);
  for (;;) {
    std::size_t got = source.read(block.data(), block.size());
    // read() fills the 1 MiB block unless the file ends, so the last round may be short and an
    // empty one ends the copy.
    if (got == 0) break;
    temporary.writeAll(block.data(), got);
  }
  // Done once the contents are complete, since writing may clear special mode bits, and before the
  // flush, so that the mode reaches the disk with the data.
  restrictPermissions(temporary, source, replacesAFile ? &targetStatus : nullptr, place);
  temporary.sync();
  // Closed explicitly because the destructor would swallow an error, and a copy whose close failed
  // must not be renamed over the target.
  temporary.close();
  return staged;
}

void BbsDirectory::syncEntries(const FailedStep& place) const {
  int descriptor = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) fail(errno, place);
  int result = ::fsync(descriptor);
  // Saved before the close below, which may overwrite errno.
  int error = errno;
  ::close(descriptor);
  // A file system that cannot flush a directory (some network and user-space ones) keeps its
  // renames as it keeps everything else; there is nothing more to be done there.
  if (result != 0 && error != EINVAL && error != EROFS) fail(error, place);
}

// Goes by the prefix alone, whatever the process id, so it also removes temporaries still in use.
// Call it before staging any copy and while no other run works in the directory. It is best
// effort: failures are not reported.
void BbsDirectory::removeStaleTemporaries() const {
  DIR* directory = ::opendir(path_.c_str());
  if (directory == nullptr) return;
  // Names are gathered first and removed after the scan, because what readdir returns while
  // entries are being deleted is not fully specified.
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(directory)) {
    if (std::string_view(entry->d_name).starts_with(temporaryPrefix)) {
      stale.emplace_back(entry->d_name);
    }
  }
  ::closedir(directory);
  for (const auto& name : stale) ::unlink(pathOf(name).c_str());
}

// Follows symbolic links, so a link to a directory is accepted.
std::optional<std::string> whyNoDirectory(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return systemReason(errno);
  if (!S_ISDIR(status.st_mode)) return std::string("not a directory");
  return std::nullopt;
}

// Opens the path as given, with neither the letter-case matching nor the regular-file check of
// BbsDirectory. The whole `limit` is allocated before reading, so it should be a modest number.
std::string readFileAt(const std::string& path, std::size_t limit) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) fail(errno, {Operation::opening, path});
  FileHandle file(descriptor, path);
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    std::size_t more = file.read(bytes.data() + got, limit - got);
    if (more == 0) break;
    got += more;
  }
  // Cuts off the unused zero bytes: a file of 10 bytes read with a limit of 100 gives a string of
  // 10.
  bytes.resize(got);
  return bytes;
}

}  // namespace quillset
