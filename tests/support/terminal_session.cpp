/*
 * Runs a program on a pseudo-terminal and plays the terminal for it with libvterm, so that a test
 * can press keys and look at the screen. Output goes from master_ into pending_, is cut into
 * pieces that keep frames whole, adapted to the terminal kind and drawn; the emulator's replies go
 * back to the program as input. There is no background thread: the screen moves on only while a
 * test is inside a call such as pump or waitFor. Rows and columns count from 1 here and from 0 in
 * libvterm.
 */
#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cp437_oracle.h"
#include "process_state.h"

namespace quillset::test {
namespace {

using Clock = std::chrono::steady_clock;

// The settings a fresh pseudo-terminal starts with: what an interactive shell leaves.
termios freshSettings(const winsize& size) {
  // The pair is opened only to read its settings and closed again at once; the session's own
  // terminal comes from forkpty.
  int master = -1;
  int slave = -1;
  winsize copy = size;
  if (openpty(&master, &slave, nullptr, nullptr, &copy) != 0)
    throw std::runtime_error("openpty failed");
  termios settings{};
  tcgetattr(slave, &settings);
  close(slave);
  close(master);
  return settings;
}

// ANSI colour numbers count red as 1; the PC palette counts blue as 1.
int pcFromAnsi(int ansi) {
  // Swaps bits 0 and 2 and keeps bit 1 and the brightness bit 8. ANSI 1 (red) becomes 4, 3 becomes
  // 6, and 12 (bright blue) becomes 9.
  int low = ansi & 7;
  return (ansi & 8) | ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
}

// The shell prints its text, then the program replaces it in the same process, so the
// program's pid is the one forkpty gave and its exit status reaches waitpid directly.
constexpr const char* startScript = R"(printf '%s' "$1"; shift; exec "$0" "$@")";

// The program opens and closes every frame it sends; the terminal shows a frame only whole.
constexpr std::string_view frameStart = "\x1b[?2026h";
constexpr std::string_view frameEnd = "\x1b[?2026l";

// libvterm's report that it does not know mode 66, the keypad mode. withKeypadAnswer puts 1 (set)
// or 2 (reset) in place of the 0.
constexpr std::string_view unknownKeypad = "\x1b[?66;0$y";
// libvterm's answer to a device attributes query, which asAnswered exchanges for one that suits
// the terminal kind.
constexpr std::string_view libvtermAttributes = "\x1b[?1;2c";

// Every occurrence of a sequence from `start` up to and including `end`, as `replace` has it.
std::string rewritten(std::string_view bytes, std::string_view start, std::string_view end,
                      const std::function<std::string(std::string_view)>& replace) {
  std::string out;
  for (;;) {
    std::size_t from = bytes.find(start);
    // The search for the end begins behind the start, so the two can never overlap. A start
    // without an end stops the loop, and the remaining bytes are copied unchanged.
    std::size_t to = from == std::string_view::npos ? from : bytes.find(end, from + start.size());
    if (to == std::string_view::npos) break;
    out.append(bytes.substr(0, from));
    out += replace(bytes.substr(from + start.size(), to - from - start.size()));
    bytes.remove_prefix(to + end.size());
  }
  out.append(bytes);
  return out;
}

// Every private control sequence ("CSI ? ... final") as `replace` has it, given the sequence
// from its parameters to its final byte.
std::string privateSequencesRewritten(std::string_view bytes,
                                      const std::function<std::string(std::string_view)>& replace) {
  constexpr std::string_view start = "\x1b[?";
  std::string out;
  for (;;) {
    std::size_t from = bytes.find(start);
    if (from == std::string_view::npos) break;
    // A control sequence ends at its first byte from 0x40 to 0x7E. For ESC [ ? 2 5 h the loop
    // passes the digits and stops at h, and the callback gets "25h".
    std::size_t final = from + start.size();
    while (final < bytes.size() && (bytes[final] < 0x40 || bytes[final] > 0x7E)) ++final;
    // A sequence cut off before its final byte is left as it is.
    if (final == bytes.size()) break;
    out.append(bytes.substr(0, from));
    out += replace(bytes.substr(from + start.size(), final - from - start.size() + 1));
    bytes.remove_prefix(final + 1);
  }
  out.append(bytes);
  return out;
}

}  // namespace

TerminalSession::TerminalSession(const TemporaryBbs& directory, TerminalOptions options)
    : rows_(options.rows),
      columns_(options.columns),
      answersQueries_(options.answersQueries),
      kind_(options.kind) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // Kept for the whole session as the state the program started from, so that the settings it
  // leaves behind can be compared with it.
  shellSettings_ = freshSettings(size);

  terminal_ = vterm_new(rows_, columns_);
  vterm_set_utf8(terminal_, 1);
  vterm_output_set_callback(terminal_, onReply, this);
  state_ = vterm_obtain_state(terminal_);
  screen_ = vterm_obtain_screen(terminal_);
  // The callbacks are registered before the reset below, so the cursor properties that the reset
  // sets already arrive in onTermProp.
  callbacks_.settermprop = onTermProp;
  callbacks_.bell = onBell;
  callbacks_.sb_pushline = onPushLine;
  callbacks_.sb_popline = onPopLine;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);

  Environment environment = baseEnvironment(directory.path().string(), options.lang);
  environment["TERM"] = options.term;
  for (const auto& [name, value] : options.extraEnvironment) environment[name] = value;
  // The file lies beside the directory, not in it, so it never turns up among the files a test
  // lists or compares.
  const std::string jobPidFile = directory.path().string() + ".job-pid";
  std::vector<std::string> command =
      commandLine(options.runner, options.program, options.arguments, environment);
  if (options.asJob) {
    // The job shell takes the first place and receives the program and its arguments as its own;
    // it reports the program's pid through the file.
    command.insert(command.begin(), QUILLSET_JOB_SHELL);
    environment["QUILLSET_JOB_PID_FILE"] = jobPidFile;
  }
  // After -c and the script, sh takes the next argument as $0 and the one after as $1. So $0 is
  // the command to exec and $1 the text to print first; once shift has dropped that text, "$@"
  // holds just the command's arguments.
  std::vector<std::string> arguments{"-c", startScript, command.front(), options.shellOutput};
  arguments.insert(arguments.end(), command.begin() + 1, command.end());
  // The arguments, the environment and the home path are built before the fork, because in a child
  // forked from a threaded process only async-signal-safe calls are allowed until exec.
  const PreparedExec shell("/bin/sh", arguments, environment);
  const std::string home = directory.path().string();

  termios settings = shellSettings_;
  pid_ = forkpty(&master_, nullptr, &settings, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    resetSignalsForChild();
    // A failed start shows up as exit status 126 or 127. _exit leaves without running the test
    // process's exit handlers or flushing its buffered output a second time.
    if (chdir(home.c_str()) != 0) _exit(126);
    shell.exec();
    _exit(127);
  }
  // Close-on-exec keeps this end out of programs started later. Non-blocking mode is what lets
  // readAvailable read until nothing is left instead of hanging.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // The session holds the program's side open too. Settings and unread input can then be examined
  // even after the program has ended, and reads from master_ do not fail with EIO once it closes
  // its own copy. O_NOCTTY stops this from becoming the test's controlling terminal.
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // pid_ is the child to wait for; programPid_ is the process that gets signals and is watched for
  // waiting. They differ only when the program runs as a job of the shell.
  programPid_ = pid_;
  if (options.asJob) {
    if (!waitFor([&] { return std::filesystem::exists(jobPidFile); }))
      throw std::runtime_error("the job shell never named its job");
    std::ifstream(jobPidFile) >> programPid_;
    std::filesystem::remove(jobPidFile);
  }
}

TerminalSession::~TerminalSession() {
  // Without an exit status the child has not been reaped, so pid_ still belongs to it. Waiting
  // after the kill leaves no zombie behind.
  if (pid_ > 0 && !exit_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  vterm_free(terminal_);
}

void TerminalSession::onReply(const char* bytes, size_t length, void* user) {
  // Sent once the emulator has finished with the chunk, never from inside it.
  auto* self = static_cast<TerminalSession*>(user);
  // With answersQueries_ off the reply is dropped, as by a terminal that stays silent.
  if (self->answersQueries_) self->replies_.append(bytes, length);
}

int TerminalSession::onTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<TerminalSession*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
  return 1;
}

int TerminalSession::onBell(void* user) {
  ++static_cast<TerminalSession*>(user)->bells_;
  return 1;
}

int TerminalSession::onPushLine(int columns, const VTermScreenCell* cells, void* user) {
  // Each line keeps the width it had when it scrolled off; the newest is at the back.
  static_cast<TerminalSession*>(user)->scrollback_.emplace_back(cells, cells + columns);
  return 1;
}

int TerminalSession::onPopLine(int columns, VTermScreenCell* cells, void* user) {
  auto* self = static_cast<TerminalSession*>(user);
  auto& scrollback = self->scrollback_;
  // Returning 0 tells libvterm that there is no line to bring back, as when a resize asked for a
  // terminal that does not do so.
  if (scrollback.empty() || !self->bringsRowsBack_) return 0;
  const std::vector<VTermScreenCell>& line = scrollback.back();
  // A stored line may be narrower than the screen is now. An 80-cell line brought back to 100
  // columns gets 20 blanks in the colours of its last cell.
  VTermScreenCell blank{};
  blank.chars[0] = ' ';
  blank.width = 1;
  if (!line.empty()) {
    blank.fg = line.back().fg;
    blank.bg = line.back().bg;
  }
  for (int column = 0; column < columns; ++column)
    cells[column] = column < static_cast<int>(line.size()) ? line[column] : blank;
  scrollback.pop_back();
  return 1;
}

void TerminalSession::resize(int rows, int columns, bool bringsRowsBack) {
  // Everything the program wrote for the old size is shown at the old size first.
  readAvailable();
  showEverything();
  rows_ = rows;
  columns_ = columns;
  // The choice holds only for the vterm_set_size call, during which libvterm may ask onPopLine for
  // lines; afterwards the default is back.
  bringsRowsBack_ = bringsRowsBack;
  vterm_set_size(terminal_, rows, columns);
  bringsRowsBack_ = true;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The program hears of the new size last, through SIGWINCH, so whatever it draws in response
  // meets an emulator that already has that size.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("resize failed");
}

void TerminalSession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The program is not reading; take its output meanwhile so neither side blocks.
      readAvailable();
      // Waits at most 10 ms for room, then goes round again and takes more output. That output
      // only collects in pending_; nothing is drawn here, so a send made from showNextPiece cannot
      // re-enter the emulator.
      pollfd wait{master_, POLLOUT, 0};
      poll(&wait, 1, 10);
    } else {
      throw std::runtime_error("write to the terminal failed");
    }
  }
}

void TerminalSession::press(const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    send(key);
    readAvailable();
    // An Escape followed at once by other bytes could be read as the start of a sequence: Escape,
    // [ and A together are the Up key. The next key therefore waits until this one has been taken.
    if (key == "\x1b" && !waitUntilKeysTaken())
      ADD_FAILURE() << "the program never took the Escape as a key\n" << describe();
  }
}

void TerminalSession::signal(int number) {
  // Once the child has been reaped its number may be given to another process, so no signal is
  // sent after that.
  if (!exit_) kill(programPid_, number);
}

bool TerminalSession::readAvailable() {
  bool any = false;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    // An empty terminal gives -1 with EAGAIN, the normal way out of this loop.
    if (n <= 0) break;
    any = true;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  return any;
}

// The bytes before the next frame, or the next frame whole; 0 while a frame is still coming
// in, unless `whole` (the program is gone and nothing more will come).
std::size_t TerminalSession::nextPieceLength(bool whole) const {
  std::string_view rest(pending_);
  if (whole) return rest.size();
  std::size_t start = rest.find(frameStart);
  if (start == 0) {
    // A frame at the front is returned only together with its end marker; otherwise 0 tells the
    // caller to wait for more bytes.
    std::size_t end = rest.find(frameEnd);
    return end == std::string_view::npos ? 0 : end + frameEnd.size();
  }
  if (start != std::string_view::npos) return start;
  // A frame's start may have arrived in part.
  std::size_t escape = rest.rfind('\x1b');
  // If the bytes end in "ab" and ESC [ ?, the result is 2: "ab" can be shown while the three bytes
  // wait for the rest. The last Escape is enough to look at, as a frame start contains only one,
  // at its beginning.
  if (escape != std::string_view::npos && frameStart.starts_with(rest.substr(escape)))
    return escape;
  return rest.size();
}

bool TerminalSession::showNextPiece(bool whole) {
  std::size_t length = nextPieceLength(whole);
  if (length == 0) return false;
  // output_ records the bytes as the program sent them; only the copy given to the emulator is
  // adapted.
  output_.append(pending_, 0, length);
  std::string drawn = asDrawn(std::string_view(pending_).substr(0, length));
  vterm_input_write(terminal_, drawn.data(), drawn.size());
  pending_.erase(0, length);
  // The keypad state is asked for after the piece has been drawn, so a mode change in the same
  // piece counts in the answer.
  if (replies_.find(unknownKeypad) != std::string::npos)
    replies_ = withKeypadAnswer(replies_, applicationKeypad());
  if (!replies_.empty()) {
    std::string replies;
    // replies_ is emptied before sending, so no answer goes out twice.
    replies.swap(replies_);
    send(asAnswered(std::move(replies)));
  }
  return true;
}

// What a terminal of the kind shows of the program's bytes.
std::string TerminalSession::asDrawn(std::string_view bytes) const {
  if (kind_ == TerminalKind::vt420) return std::string(bytes);
  // The string's introducer is taken, its text drawn, its terminator taken as an escape.
  std::string out =
      rewritten(bytes, "\x1bP", "\x1b\\", [](std::string_view text) { return std::string(text); });
  // On this kind a mode query leaves its last letter on the screen: ESC [ ? 2026 $ p draws a p.
  // Other private sequences are put back together unchanged.
  if (kind_ == TerminalKind::vt102) {
    out = privateSequencesRewritten(out, [](std::string_view sequence) {
      return sequence.ends_with("$p") ? std::string("p") : "\x1b[?" + std::string(sequence);
    });
  }
  return out;
}

// What a terminal of the kind answers where libvterm answered.
std::string TerminalSession::asAnswered(std::string replies) const {
  std::string attributes =
      kind_ == TerminalKind::vt420 ? "\x1b[?64;1;2;6;9;15;18;21;22c" : "\x1b[?6c";
  // The search goes on behind the inserted text, so a replacement is never examined again.
  for (std::size_t at = replies.find(libvtermAttributes); at != std::string::npos;
       at = replies.find(libvtermAttributes, at + attributes.size()))
    replies.replace(at, libvtermAttributes.size(), attributes);
  if (kind_ != TerminalKind::vt420) {
    // Neither answers a question about a mode.
    replies = privateSequencesRewritten(replies, [](std::string_view sequence) {
      // A report about a mode ends in $y and is removed; any other private reply, the attributes
      // included, passes through.
      return sequence.ends_with("$y") ? std::string() : "\x1b[?" + std::string(sequence);
    });
  }
  return replies;
}

void TerminalSession::showEverything() {
  // One pass takes all of pending_, but sending a reply can read in more output, hence the loop.
  while (showNextPiece(true)) {
  }
}

void TerminalSession::reap() {
  if (exit_) return;
  int status = 0;
  // A child can be waited for successfully only once, so exit_ both stores the status and prevents
  // a second attempt.
  if (waitpid(pid_, &status, WNOHANG) == pid_) exit_ = ExitStatus::fromWaitStatus(status);
}

void TerminalSession::pump(std::chrono::milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  do {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd wait{master_, POLLIN, 0};
    // Waiting in slices of at most 20 ms lets an exit be noticed early. The lower limit of 0
    // matters when the deadline has passed, since a negative timeout would make poll wait forever.
    poll(&wait, 1, static_cast<int>(std::clamp<long>(left.count(), 0, 20)));
    readAvailable();
    // Unlike waitFor, this also draws a frame that has arrived only in part.
    showEverything();
    reap();
  } while (Clock::now() < deadline);
}

bool TerminalSession::waitFor(const std::function<bool()>& condition,
                              std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    if (condition()) return true;
    // One piece at a time, with the condition tested after each, so a screen that the next frame
    // replaces at once is still seen. The deadline is looked at only when no complete piece is
    // left.
    if (showNextPiece()) continue;
    if (Clock::now() >= deadline) return false;
    pollfd wait{master_, POLLIN, 0};
    poll(&wait, 1, 10);
    bool got = readAvailable();
    // Reaping comes between two reads: the program may write and exit just after the first one,
    // and the second read below then picks up those last bytes.
    reap();
    // Once the program is gone and its last output is in, nothing more can change.
    if (exit_ && !got && !readAvailable()) {
      // The end of an unfinished frame can no longer arrive, so what there is gets shown as it
      // stands.
      while (showNextPiece(true)) {
        if (condition()) return true;
      }
      return condition();
    }
  }
}

bool TerminalSession::waitForText(int row, int column, std::string_view text,
                                  std::chrono::milliseconds bound) {
  return waitFor([&] { return showsText(row, column, text); }, bound);
}

std::optional<ExitStatus> TerminalSession::waitForExit(std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  while (!exit_ && Clock::now() < deadline) pump(std::chrono::milliseconds(10));
  // The program's last bytes may still be in the terminal when its exit is noticed. If it is still
  // running at the bound, the result is empty.
  while (readAvailable()) {
  }
  showEverything();
  return exit_;
}

// Polling the terminal's own side first moves every byte written to it into its input queue,
// so bytes on their way count as unread too.
bool TerminalSession::keysUnread() const {
  pollfd input{slave_, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0;
}

bool TerminalSession::waitUntilKeysTaken(std::chrono::milliseconds bound) {
  bool taken = waitFor(
      [&] { return !running() || (!keysUnread() && waitingWithoutTimeout(programPid_)); }, bound);
  // Blocked now, so everything it wrote can be read at once.
  readAvailable();
  showEverything();
  return taken;
}

int TerminalSession::pcColour(VTermColor colour) const {
  // An indexed colour from 16 up has no place in the PC palette and gives -1.
  if (VTERM_COLOR_IS_INDEXED(&colour))
    return colour.indexed.idx < 16 ? pcFromAnsi(colour.indexed.idx) : -1;
  // A direct colour is matched by its exact red, green and blue values against the 16 palette
  // entries; one that equals none of them gives -1.
  vterm_state_convert_color_to_rgb(state_, &colour);
  for (int ansi = 0; ansi < 16; ++ansi) {
    VTermColor entry;
    vterm_state_get_palette_color(state_, ansi, &entry);
    vterm_state_convert_color_to_rgb(state_, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
        entry.rgb.blue == colour.rgb.blue)
      return pcFromAnsi(ansi);
  }
  return -1;
}

CellLook TerminalSession::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_)
    throw std::out_of_range("cell outside the terminal");
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  CellLook look;
  look.glyph = oracleCp437FromUnicode(raw.chars[0]).value_or('?');
  look.blink = raw.attrs.blink != 0;
  look.defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&raw.fg);
  look.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&raw.bg);
  // Default colours count as 7 on 0, light grey on black. The two flags still tell them from the
  // same colours set explicitly.
  look.foreground = look.defaultForeground ? 7 : pcColour(raw.fg);
  look.background = look.defaultBackground ? 0 : pcColour(raw.bg);
  return look;
}

std::string TerminalSession::text(int row, int column, int length) const {
  std::string result;
  // Stops at the right edge, so the result can be shorter than `length`.
  for (int c = column; c < column + length && c <= columns_; ++c)
    result += static_cast<char>(cell(row, c).glyph);
  return result;
}

std::string TerminalSession::rowText(int row) const {
  std::string result = text(row, 1, columns_);
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  result.erase(result.find_last_not_of(' ') + 1);
  return result;
}

std::vector<std::string> TerminalSession::scrollbackText() const {
  std::vector<std::string> lines;
  for (const auto& cells : scrollback_) {
    std::string line;
    // A cell that was never written holds 0 and counts as a space here.
    for (const VTermScreenCell& cell : cells)
      line += static_cast<char>(
          oracleCp437FromUnicode(cell.chars[0] == 0 ? ' ' : cell.chars[0]).value_or('?'));
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

bool TerminalSession::showsText(int row, int column, std::string_view expected) const {
  // Text that would run past the edge is never shown: five characters at column 77 of 80 would end
  // in column 81.
  if (column + static_cast<int>(expected.size()) - 1 > columns_) return false;
  return text(row, column, static_cast<int>(expected.size())) == expected;
}

int TerminalSession::cursorRow() const {
  VTermPos position;
  vterm_state_get_cursorpos(state_, &position);
  return position.row + 1;
}

int TerminalSession::cursorColumn() const {
  VTermPos position;
  vterm_state_get_cursorpos(state_, &position);
  return position.col + 1;
}

std::string TerminalSession::describe() const {
  std::ostringstream out;
  out << "terminal " << columns_ << " x " << rows_ << ", cursor at row " << cursorRow()
      << " column " << cursorColumn() << (cursorVisible_ ? " (visible)" : " (hidden)");
  if (exit_) out << ", " << *exit_;
  out << "\n";
  for (int row = 1; row <= rows_; ++row) {
    out << (row < 10 ? " " : "") << row << "|" << oracleUtf8FromCp437(rowText(row)) << "\n";
  }
  return out.str();
}

termios TerminalSession::terminalSettings() const {
  termios settings{};
  if (tcgetattr(slave_, &settings) != 0) throw std::runtime_error("tcgetattr failed");
  return settings;
}

void TerminalSession::shellWrites(std::string_view bytes) {
  // Goes straight to the emulator as the shell's own text, so it is neither recorded in output_
  // nor adapted to the terminal kind.
  vterm_input_write(terminal_, bytes.data(), bytes.size());
  replies_.clear();  // nobody is left to read them
}

std::string TerminalSession::answerTo(std::string_view bytes) {
  // Earlier replies are discarded so that only the answer to these bytes is returned. Answering is
  // switched on for the moment, even in a session that otherwise stays silent, and nothing reaches
  // the program.
  replies_.clear();
  bool answering = answersQueries_;
  answersQueries_ = true;
  vterm_input_write(terminal_, bytes.data(), bytes.size());
  answersQueries_ = answering;
  std::string answer;
  answer.swap(replies_);
  return withKeypadAnswer(answer, applicationKeypad());
}

bool TerminalSession::applicationKeypad() {
  std::string replies;
  // keyBytes clears replies_, so replies still waiting to be sent are put aside and restored
  // afterwards.
  replies.swap(replies_);
  // In numeric mode the keypad's 1 key sends a plain "1"; in application mode it sends an escape
  // sequence.
  bool application = keyBytes(VTERM_KEY_KP_1) != "1";
  replies_.swap(replies);
  return application;
}

std::string withKeypadAnswer(std::string replies, bool applicationKeypad) {
  auto at = replies.find(unknownKeypad);
  if (at != std::string::npos)
    replies.replace(at, unknownKeypad.size(), applicationKeypad ? "\x1b[?66;1$y" : "\x1b[?66;2$y");
  return replies;
}

std::string TerminalSession::keyBytes(VTermKey key) {
  replies_.clear();
  bool answering = answersQueries_;
  answersQueries_ = true;
  // libvterm delivers the bytes for a key through onReply, the same way as answers to queries, so
  // they are collected from replies_.
  vterm_keyboard_key(terminal_, key, VTERM_MOD_NONE);
  answersQueries_ = answering;
  std::string bytes;
  bytes.swap(replies_);
  return bytes;
}

void TerminalSession::stopReading() {
  readAvailable();
  // Output suspended as by flow control: the terminal takes no byte, however few.
  if (tcflow(slave_, TCOOFF) != 0) throw std::runtime_error("tcflow failed");
}

std::optional<ExitStatus> TerminalSession::waitForExitUnread(std::chrono::milliseconds bound) {
  if (exit_) return exit_;
  // A pidfd becomes readable when its process ends. That allows a wait with a time limit that
  // takes nothing from the terminal, whereas waitForExit keeps reading.
  int process = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (process < 0) throw std::runtime_error("pidfd_open failed");
  pollfd ended{process, POLLIN, 0};
  int ready = poll(&ended, 1, static_cast<int>(bound.count()));
  close(process);
  if (ready == 1) reap();
  return exit_;
}

::testing::AssertionResult sameTerminalSettings(const termios& expected, const termios& actual) {
  struct Flag {
    const char* name;
    tcflag_t termios::*field;
    tcflag_t bit;
  };
  // These names serve the message only; the verdict comes from the comparison of all flag words
  // and control characters below.
  static const Flag flags[] = {
      {"icanon", &termios::c_lflag, ICANON}, {"echo", &termios::c_lflag, ECHO},
      {"isig", &termios::c_lflag, ISIG},     {"iexten", &termios::c_lflag, IEXTEN},
      {"icrnl", &termios::c_iflag, ICRNL},   {"ixon", &termios::c_iflag, IXON},
      {"opost", &termios::c_oflag, OPOST},   {"onlcr", &termios::c_oflag, ONLCR},
  };
  std::ostringstream differences;
  for (const auto& flag : flags) {
    bool want = (expected.*flag.field & flag.bit) != 0;
    bool have = (actual.*flag.field & flag.bit) != 0;
    // Written as stty would: echo on in the shell but off now gives "-echo", the reverse gives
    // "echo".
    if (want != have) differences << " " << (have ? "" : "-") << flag.name;
  }
  bool same =
      expected.c_iflag == actual.c_iflag && expected.c_oflag == actual.c_oflag &&
      expected.c_cflag == actual.c_cflag && expected.c_lflag == actual.c_lflag &&
      std::equal(std::begin(expected.c_cc), std::end(expected.c_cc), std::begin(actual.c_cc));
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "terminal settings differ from the shell's:" << differences.str()
         << (differences.str().empty() ? " (other flags or control characters)" : "");
}

}  // namespace quillset::test
