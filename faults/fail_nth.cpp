// Fault injection for the end-to-end fault tests, loaded into the program with LD_PRELOAD.
// It fails the Nth call of a file operation on files of one directory, and counts the
// calls, so a test can make every operation of a run fail in turn. Files elsewhere (the
// terminal, standard output, anything outside the directory) are never touched.
//
//   QUILLSET_FAULT_DIR    absolute path of the directory whose files are counted
//   QUILLSET_FAULT_CALL   write, fsync, rename, link, ftruncate, fchmod, flock, open or close;
//                         several separated by commas fail one each (a second failure while
//                         the first is being handled)
//   QUILLSET_FAULT_FILE   when set, only calls on files whose name ends with this are counted;
//                         the directory itself, opened to flush its entries, is named "."
//                         (a swap of two names, renameat2 with RENAME_EXCHANGE, counts as a
//                         rename)
//   QUILLSET_FAULT_NTH    which call fails, counting from 1 (0 or unset: none, only count);
//                         with several calls, one number each, separated by commas
//   QUILLSET_FAULT_ERRNO  the error the failed call reports (default EIO)
//   QUILLSET_FAULT_SHORT  when set, the failing write stores half its bytes and reports that,
//                         and every later write to the directory fails: a disk filling up
//   QUILLSET_FAULT_APPEND a file whose bytes another program appends to the file of the failing
//                         write just before that write, which then goes through: the moment
//                         between a program's last look at the file's length and its write
//   QUILLSET_FAULT_APPEND_TO  with QUILLSET_FAULT_APPEND: the name of a file of the directory
//                         that gets the outside append instead, just before the struck call
//                         of any kind, which then goes through: another program appending
//                         to that file at an exact point of the run
//   QUILLSET_FAULT_KILL   when set, the program is killed (SIGKILL) just before the call that
//                         would fail, instead of the failure: a kill at an exact point
//   QUILLSET_GATE_DIR     a directory holding the FIFO "pass": reads of the file named by
//                         QUILLSET_GATE_FILE (a name ending) wait at this gate, so that a test
//                         can hold a review or a search at a point of its choosing. Each time
//                         a read waits, a line is appended to "held" in the same directory; a
//                         byte 'p' from the FIFO lets that one read through, 'o' (or the test
//                         going away) opens the gate for good
//   QUILLSET_GATE_FILE    the name ending of the gated file
//   QUILLSET_GATE_OPENING the gate holds the reads of the file's Nth opening and of every
//                         opening after it, counting from 1
//   QUILLSET_FAULT_LOG    file that gets "op <call> <n> <file>" for every call counted and
//                         "injected <call> <n> <file> written|unwritten" when the fault
//                         strikes (whether the descriptor had been written to)
//
// Only async-signal-safe calls are made after start-up, since the program may be in any
// state (including a signal handler) when it writes or closes.

// The build's 64-bit offsets would turn open into open64 and ftruncate into ftruncate64 on a
// 32-bit machine; the interposer defines both names of each, as the C library has them. (Its
// 64-bit times need the 64-bit offsets, and the interposer handles no time.)
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

extern "C" void appendFromOutside(const char* name);

namespace {

enum Call {
  callWrite,
  callFsync,
  callRename,
  callFtruncate,
  callOpen,
  callClose,
  callLink,
  callFchmod,
  callFlock,
  callCount
};
const char* const callNames[callCount] = {"write", "fsync", "rename", "ftruncate", "open",
                                          "close", "link",  "fchmod", "flock"};

constexpr int maxTracked = 4096;
constexpr int maxPath = 4096;

struct State {
  bool ready = false;
  char directory[maxPath] = {};
  size_t directoryLength = 0;
  long failNth[callCount] = {};  // 0: this call never fails
  int failErrno = EIO;
  bool shortWrite = false;
  bool diskFull = false;
  char outsideAppend[maxPath] = {};
  char appendTo[256] = {};
  bool killAtFault = false;
  char gatePass[maxPath] = {};
  char gateHeld[maxPath] = {};
  char gateFile[256] = {};
  long gateOpening = 0;
  long gateOpenings = 0;
  bool gateOpen = false;
  char log[maxPath] = {};
  char fileFilter[256] = {};
  long counts[callCount] = {};
  // Descriptors opened on files of the directory, with the file's name for the log.
  bool tracked[maxTracked] = {};
  bool written[maxTracked] = {};
  char names[maxTracked][64] = {};
  bool gated[maxTracked] = {};
};

State state;

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using ReadFn = ssize_t (*)(int, void*, size_t);
using FdFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);
using RenameatFn = int (*)(int, const char*, int, const char*);
using FtruncateFn = int (*)(int, off_t);
using LinkFn = int (*)(const char*, const char*);
using LinkatFn = int (*)(int, const char*, int, const char*, int);

void appendLog(const char* text) {
  if (state.log[0] == '\0') return;
  static OpenFn openFile = real<OpenFn>("open");
  static WriteFn writeFile = real<WriteFn>("write");
  static FdFn closeFile = real<FdFn>("close");
  int fd = openFile(state.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t ignored = writeFile(fd, text, strlen(text));
  (void)ignored;
  closeFile(fd);
}

// Small, allocation-free formatting for the log lines.
void appendNumber(char* out, size_t size, long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 23);
  size_t at = strlen(out);
  while (n > 0 && at + 1 < size) out[at++] = digits[--n];
  out[at] = '\0';
}

void appendText(char* out, size_t size, const char* text) {
  size_t at = strlen(out);
  while (*text != '\0' && at + 1 < size) out[at++] = *text++;
  out[at] = '\0';
}

void copyText(char* out, size_t size, const char* text) {
  out[0] = '\0';
  appendText(out, size, text);
}

bool endsWith(const char* name, const char* ending) {
  size_t suffix = strlen(ending);
  size_t length = strlen(name);
  return length >= suffix && strcmp(name + length - suffix, ending) == 0;
}

void startGate() {
  const char* directory = getenv("QUILLSET_GATE_DIR");
  const char* file = getenv("QUILLSET_GATE_FILE");
  const char* opening = getenv("QUILLSET_GATE_OPENING");
  if (directory == nullptr || file == nullptr || opening == nullptr) return;
  copyText(state.gatePass, sizeof state.gatePass, directory);
  appendText(state.gatePass, sizeof state.gatePass, "/pass");
  copyText(state.gateHeld, sizeof state.gateHeld, directory);
  appendText(state.gateHeld, sizeof state.gateHeld, "/held");
  copyText(state.gateFile, sizeof state.gateFile, file);
  state.gateOpening = atol(opening);
}

__attribute__((constructor)) void start() {
  const char* directory = getenv("QUILLSET_FAULT_DIR");
  if (directory == nullptr || directory[0] != '/') return;
  // The directory as the kernel spells it, so a path under a symbolic link still matches.
  char resolved[PATH_MAX];
  if (realpath(directory, resolved) == nullptr) return;
  copyText(state.directory, sizeof state.directory, resolved);
  state.directoryLength = strlen(state.directory);
  const char* calls = getenv("QUILLSET_FAULT_CALL");
  const char* nths = getenv("QUILLSET_FAULT_NTH");
  while (calls != nullptr && nths != nullptr && *calls != '\0') {
    size_t length = strcspn(calls, ",");
    for (int i = 0; i < callCount; ++i) {
      if (strlen(callNames[i]) == length && strncmp(calls, callNames[i], length) == 0) {
        state.failNth[i] = atol(nths);
      }
    }
    calls += length + (calls[length] == ',' ? 1 : 0);
    nths += strcspn(nths, ",");
    if (*nths == ',') ++nths;
  }
  if (const char* error = getenv("QUILLSET_FAULT_ERRNO")) state.failErrno = atoi(error);
  state.shortWrite = getenv("QUILLSET_FAULT_SHORT") != nullptr;
  state.killAtFault = getenv("QUILLSET_FAULT_KILL") != nullptr;
  if (const char* bytes = getenv("QUILLSET_FAULT_APPEND")) {
    copyText(state.outsideAppend, sizeof state.outsideAppend, bytes);
  }
  if (const char* name = getenv("QUILLSET_FAULT_APPEND_TO")) {
    copyText(state.appendTo, sizeof state.appendTo, name);
  }
  startGate();
  if (const char* log = getenv("QUILLSET_FAULT_LOG")) copyText(state.log, sizeof state.log, log);
  if (const char* file = getenv("QUILLSET_FAULT_FILE")) {
    copyText(state.fileFilter, sizeof state.fileFilter, file);
  }
  state.ready = true;
}

bool inDirectory(int directoryFd, const char* path) {
  if (!state.ready || path == nullptr) return false;
  if (path[0] == '/') {
    return strncmp(path, state.directory, state.directoryLength) == 0 &&
           path[state.directoryLength] == '/';
  }
  if (directoryFd != AT_FDCWD) return false;
  char cwd[maxPath];
  if (getcwd(cwd, sizeof cwd) == nullptr) return false;
  return strcmp(cwd, state.directory) == 0 && strncmp(path, "../", 3) != 0;
}

bool isTracked(int fd) {
  return state.ready && fd >= 0 && fd < maxTracked && state.tracked[fd];
}

const char* baseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

bool passesFilter(const char* name) {
  return state.fileFilter[0] == '\0' || endsWith(name, state.fileFilter);
}

void logCall(const char* what, Call call, long n, const char* name, const char* suffix) {
  char line[256] = "";
  appendText(line, sizeof line, what);
  appendText(line, sizeof line, " ");
  appendText(line, sizeof line, callNames[call]);
  appendText(line, sizeof line, " ");
  appendNumber(line, sizeof line, n);
  appendText(line, sizeof line, " ");
  appendText(line, sizeof line, name);
  appendText(line, sizeof line, suffix);
  appendText(line, sizeof line, "\n");
  appendLog(line);
}

// Counts the call; true when this one is to fail. `fd` is -1 for calls on paths.
bool strikes(Call call, const char* name, int fd = -1) {
  if (!passesFilter(name)) return false;
  long n = ++state.counts[call];
  logCall("op", call, n, name, "");
  if (n != state.failNth[call]) return false;
  const char* suffix = "";
  if (fd >= 0) suffix = state.written[fd] ? " written" : " unwritten";
  logCall("injected", call, n, name, suffix);
  if (state.killAtFault) kill(getpid(), SIGKILL);
  if (state.outsideAppend[0] != '\0' && state.appendTo[0] != '\0') {
    appendFromOutside(state.appendTo);
    return false;
  }
  return true;
}

void track(int fd, const char* path) {
  if (fd < 0 || fd >= maxTracked) return;
  state.tracked[fd] = true;
  state.written[fd] = false;
  copyText(state.names[fd], sizeof state.names[fd], baseName(path));
  state.gated[fd] = false;
  if (state.gateOpening > 0 && endsWith(state.names[fd], state.gateFile)) {
    state.gated[fd] = ++state.gateOpenings >= state.gateOpening;
  }
}

// Waits for the test's word at the gate. Blocking in read() keeps the program interruptible:
// a signal that ends it ends it here too.
void waitAtGate() {
  static OpenFn openFile = real<OpenFn>("open");
  static ReadFn readFile = real<ReadFn>("read");
  static FdFn closeFile = real<FdFn>("close");
  static WriteFn writeFile = real<WriteFn>("write");
  int held = openFile(state.gateHeld, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (held >= 0) {
    ssize_t ignored = writeFile(held, "held\n", 5);
    (void)ignored;
    closeFile(held);
  }
  // Opened without waiting for a writer, then read waiting: with the test gone (no writer
  // left) the read ends at once and the gate stays open.
  int pass = openFile(state.gatePass, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (pass < 0 || fcntl(pass, F_SETFL, O_RDONLY) != 0) {
    if (pass >= 0) closeFile(pass);
    state.gateOpen = true;
    return;
  }
  char word = 0;
  ssize_t n = 0;
  do {
    n = readFile(pass, &word, 1);
  } while (n < 0 && errno == EINTR);
  closeFile(pass);
  if (n != 1 || word == 'o') state.gateOpen = true;
}

// The directory itself, as the program opens it to flush its entries.
bool isTheDirectory(int directoryFd, const char* path) {
  if (!state.ready || path == nullptr) return false;
  if (path[0] == '/') {
    return strncmp(path, state.directory, state.directoryLength) == 0 &&
           (path[state.directoryLength] == '\0' ||
            (path[state.directoryLength] == '/' && path[state.directoryLength + 1] == '\0'));
  }
  if (directoryFd != AT_FDCWD || strcmp(path, ".") != 0) return false;
  char cwd[maxPath];
  return getcwd(cwd, sizeof cwd) != nullptr && strcmp(cwd, state.directory) == 0;
}

int openCommon(int directoryFd, const char* path, int flags, mode_t mode, bool at) {
  static OpenFn openFile = real<OpenFn>("open");
  static OpenatFn openatFile = real<OpenatFn>("openat");
  bool itself = isTheDirectory(directoryFd, path);
  bool counted = itself || inDirectory(directoryFd, path);
  const char* name = itself ? "." : baseName(path);
  if (counted && strikes(callOpen, name)) {
    errno = state.failErrno;
    return -1;
  }
  int fd = at ? openatFile(directoryFd, path, flags, mode) : openFile(path, flags, mode);
  if (counted && fd >= 0) track(fd, itself ? "." : path);
  return fd;
}

mode_t modeArgument(int flags, va_list arguments) {
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    return static_cast<mode_t>(va_arg(arguments, int));
  }
  return 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openCommon(AT_FDCWD, path, flags, mode, false);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openCommon(AT_FDCWD, path, flags, mode, false);
}

int openat(int directoryFd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openCommon(directoryFd, path, flags, mode, true);
}

int openat64(int directoryFd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openCommon(directoryFd, path, flags, mode, true);
}

// Another program's append, through a descriptor of its own, of the bytes of outsideAppend.
void appendFromOutside(const char* name) {
  static OpenFn openFile = real<OpenFn>("open");
  static ReadFn readFile = real<ReadFn>("read");
  static WriteFn writeFile = real<WriteFn>("write");
  static FdFn closeFile = real<FdFn>("close");
  char path[maxPath] = "";
  copyText(path, sizeof path, state.directory);
  appendText(path, sizeof path, "/");
  appendText(path, sizeof path, name);
  int from = openFile(state.outsideAppend, O_RDONLY | O_CLOEXEC);
  int to = openFile(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  char block[4096];
  ssize_t n = 0;
  while (from >= 0 && to >= 0 && (n = readFile(from, block, sizeof block)) > 0) {
    if (writeFile(to, block, static_cast<size_t>(n)) != n) break;
  }
  if (from >= 0) closeFile(from);
  if (to >= 0) closeFile(to);
}

ssize_t write(int fd, const void* data, size_t size) {
  static WriteFn writeFile = real<WriteFn>("write");
  if (!isTracked(fd)) return writeFile(fd, data, size);
  if (strikes(callWrite, state.names[fd], fd)) {
    if (state.outsideAppend[0] != '\0') {
      appendFromOutside(state.names[fd]);
      return writeFile(fd, data, size);
    }
    if (state.shortWrite && size > 1) {
      state.diskFull = true;
      return writeFile(fd, data, size / 2);
    }
    errno = state.failErrno;
    return -1;
  }
  if (state.diskFull) {
    errno = ENOSPC;
    return -1;
  }
  ssize_t n = writeFile(fd, data, size);
  if (n > 0) state.written[fd] = true;
  return n;
}

ssize_t read(int fd, void* buffer, size_t size) {
  static ReadFn readFile = real<ReadFn>("read");
  if (isTracked(fd) && state.gated[fd] && !state.gateOpen) {
    int savedErrno = errno;
    waitAtGate();
    errno = savedErrno;
  }
  return readFile(fd, buffer, size);
}

int fsync(int fd) {
  static FdFn syncFile = real<FdFn>("fsync");
  if (isTracked(fd) && strikes(callFsync, state.names[fd], fd)) {
    errno = state.failErrno;
    return -1;
  }
  return syncFile(fd);
}

int fdatasync(int fd) {
  static FdFn syncFile = real<FdFn>("fdatasync");
  if (isTracked(fd) && strikes(callFsync, state.names[fd], fd)) {
    errno = state.failErrno;
    return -1;
  }
  return syncFile(fd);
}

int ftruncate(int fd, off_t length) {
  static FtruncateFn truncateFile = real<FtruncateFn>("ftruncate");
  if (isTracked(fd) && strikes(callFtruncate, state.names[fd], fd)) {
    errno = state.failErrno;
    return -1;
  }
  return truncateFile(fd, length);
}

int fchmod(int fd, mode_t mode) {
  using FchmodFn = int (*)(int, mode_t);
  static FchmodFn changeMode = real<FchmodFn>("fchmod");
  if (isTracked(fd) && strikes(callFchmod, state.names[fd], fd)) {
    errno = state.failErrno;
    return -1;
  }
  return changeMode(fd, mode);
}

int flock(int fd, int operation) {
  using FlockFn = int (*)(int, int);
  static FlockFn lockFile = real<FlockFn>("flock");
  if (isTracked(fd) && strikes(callFlock, state.names[fd], fd)) {
    errno = state.failErrno;
    return -1;
  }
  return lockFile(fd, operation);
}

// A program built with 64-bit file offsets on a 32-bit machine calls this one; on a 64-bit
// machine both take the same offset.
int ftruncate64(int fd, off64_t length) {
  using Ftruncate64Fn = int (*)(int, off64_t);
  static Ftruncate64Fn truncateFile = real<Ftruncate64Fn>("ftruncate64");
  if (isTracked(fd) && strikes(callFtruncate, state.names[fd], fd)) {
    errno = state.failErrno;
    return -1;
  }
  return truncateFile(fd, length);
}

int close(int fd) {
  static FdFn closeFile = real<FdFn>("close");
  if (!isTracked(fd)) return closeFile(fd);
  bool fails = strikes(callClose, state.names[fd], fd);
  state.tracked[fd] = false;
  // Linux releases the descriptor even when close reports an error; so does this.
  int result = closeFile(fd);
  if (fails) {
    errno = state.failErrno;
    return -1;
  }
  return result;
}

int rename(const char* from, const char* to) {
  static RenameFn renameFile = real<RenameFn>("rename");
  if ((inDirectory(AT_FDCWD, from) || inDirectory(AT_FDCWD, to)) &&
      strikes(callRename, baseName(to))) {
    errno = state.failErrno;
    return -1;
  }
  return renameFile(from, to);
}

int renameat(int fromFd, const char* from, int toFd, const char* to) {
  static RenameatFn renameFile = real<RenameatFn>("renameat");
  if ((inDirectory(fromFd, from) || inDirectory(toFd, to)) && strikes(callRename, baseName(to))) {
    errno = state.failErrno;
    return -1;
  }
  return renameFile(fromFd, from, toFd, to);
}

int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned int flags) {
  using Renameat2Fn = int (*)(int, const char*, int, const char*, unsigned int);
  static Renameat2Fn renameFile = real<Renameat2Fn>("renameat2");
  if ((inDirectory(fromFd, from) || inDirectory(toFd, to)) && strikes(callRename, baseName(to))) {
    errno = state.failErrno;
    return -1;
  }
  return renameFile(fromFd, from, toFd, to, flags);
}

int link(const char* from, const char* to) {
  static LinkFn linkFile = real<LinkFn>("link");
  if (inDirectory(AT_FDCWD, to) && strikes(callLink, baseName(to))) {
    errno = state.failErrno;
    return -1;
  }
  return linkFile(from, to);
}

int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) {
  static LinkatFn linkFile = real<LinkatFn>("linkat");
  if (inDirectory(toFd, to) && strikes(callLink, baseName(to))) {
    errno = state.failErrno;
    return -1;
  }
  return linkFile(fromFd, from, toFd, to, flags);
}

}  // extern "C"
