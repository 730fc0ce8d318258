#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"
#include "temporary_bbs.h"

namespace quillset::test {

// What the emulator claims to be, and so which of the program's queries it parses: a VT420 as
// xterm, konsole and the like (libvterm's own answer claims a VT100, though it parses all a
// VT420 does); PuTTY's pterm, which answers as a VT102 and draws a device control string's
// text; and a bare VT102 as the pyte library emulates one, which draws the final byte of every
// mode question too.
enum class TerminalKind { vt420, putty, vt102 };

struct TerminalOptions {
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  // What the shell printed before it started the program; the cursor stays where this ends.
  std::string shellOutput = "sysop@bbs:~$ cd /bbs\r\nsysop@bbs:/bbs$ ls\r\nquillset\r\n";
  std::vector<std::string> arguments;
  Environment extraEnvironment;
  std::string program = quillsetBinary();
  // What starts `program`: the emulator of a cross build. A program of this machine's own,
  // such as a shell, clears it.
  std::vector<std::string> runner = programRunner();
  // A terminal that never answers the cursor and device queries.
  bool answersQueries = true;
  TerminalKind kind = TerminalKind::vt420;
  // The program as the foreground job of a job-control shell, so that a stop really stops
  // it: a session's first process has no shell and the kernel drops its SIGTSTP.
  bool asJob = false;
};

// One cell as the emulator shows it, mapped back to the program's terms.
struct CellLook {
  std::uint8_t glyph = ' ';  // code page 437; '?' for a glyph outside it
  int foreground = 7;        // 0-15 in the PC palette; -1 for a colour outside it
  int background = 0;
  bool blink = false;
  // The terminal's own colours (SGR 39/49), which the harness counts as 7 on 0.
  bool defaultForeground = true;
  bool defaultBackground = true;
};

// The program in a pseudo-terminal of its own, started the way a shell starts it, with
// everything it writes fed into a terminal emulator that answers its queries.
class TerminalSession {
 public:
  TerminalSession(const TemporaryBbs& directory, TerminalOptions options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Keys and signals.
  void send(std::string_view bytes);
  // One write per key press. After a lone Escape the harness waits, as a typist would, until
  // the program has taken it as a key of its own: Escape followed at once by a letter is what
  // a terminal sends for Alt and that letter.
  void press(const std::vector<std::string>& keys);
  void signal(int number);  // to the program
  // The window resized as a terminal with scrollback does it: rows pushed off the top are
  // kept and come back into view, the text and the cursor moving down, when it grows again.
  // The program hears of it by SIGWINCH. Some terminals (st, kitty) do not bring the rows back
  // when they grow: they add blank rows at the bottom instead.
  void resize(int rows, int columns, bool bringsRowsBack = true);

  // Waiting, always bounded. The program's output reaches the screen one frame (one
  // synchronized update) at a time and a condition is checked after each, so no frame that
  // was sent can be missed; the screen stays at the frame where the condition held.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = defaultBound);
  bool waitForText(int row, int column, std::string_view text,
                   std::chrono::milliseconds bound = defaultBound);
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds bound = defaultBound);
  // Waits until the program has read every byte sent to it and waits for the next key with
  // nothing pending (no Escape, no pause), then shows all it wrote before.
  bool waitUntilKeysTaken(std::chrono::milliseconds bound = defaultBound);
  // Keeps reading the program's output for a while.
  void pump(std::chrono::milliseconds duration);
  bool running() const { return !exit_.has_value(); }
  // The session's own process, and the program: the same unless the program runs as a job.
  pid_t pid() const { return pid_; }
  pid_t programPid() const { return programPid_; }

  // The screen; rows and columns count from 1.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  CellLook cell(int row, int column) const;
  std::string text(int row, int column, int length) const;  // code page 437 bytes
  std::string rowText(int row) const;                       // trailing blanks removed
  // The rows pushed off the top into the scrollback, oldest first, as rowText has them.
  std::vector<std::string> scrollbackText() const;
  bool showsText(int row, int column, std::string_view text) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }
  int bells() const { return bells_; }
  // Every byte the program (and the shell before it) wrote, as far as it is shown.
  const std::string& output() const { return output_; }
  // The screen as text, for failure messages.
  std::string describe() const;

  // The terminal settings on the slave side now, and as the shell had them before.
  termios terminalSettings() const;
  const termios& shellSettings() const { return shellSettings_; }

  // Output that reaches the emulator after the program, as from the shell or the next
  // program; used to probe what state the program left the terminal in.
  void shellWrites(std::string_view bytes);
  // What the terminal answers to `bytes` written after the program, as by the shell.
  std::string answerTo(std::string_view bytes);
  // What the terminal sends for `key` now.
  std::string keyBytes(VTermKey key);

  // A terminal that stops reading (flow control, a stalled connection): from now on every
  // write of the program's waits.
  void stopReading();
  // Waits for the program to end without reading its output.
  std::optional<ExitStatus> waitForExitUnread(std::chrono::milliseconds bound = defaultBound);

 private:
  static void onReply(const char* bytes, size_t length, void* user);
  static int onTermProp(VTermProp prop, VTermValue* value, void* user);
  static int onBell(void* user);
  static int onPushLine(int columns, const VTermScreenCell* cells, void* user);
  static int onPopLine(int columns, VTermScreenCell* cells, void* user);
  bool readAvailable();
  std::string asDrawn(std::string_view bytes) const;
  std::string asAnswered(std::string replies) const;
  bool applicationKeypad();
  std::size_t nextPieceLength(bool whole) const;
  bool showNextPiece(bool whole = false);
  void showEverything();
  bool keysUnread() const;
  int pcColour(VTermColor colour) const;
  void reap();

  int rows_;
  int columns_;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  int master_ = -1;
  int slave_ = -1;  // held open so the settings stay readable after the program is gone
  pid_t pid_ = -1;
  std::optional<ExitStatus> exit_;
  termios shellSettings_{};
  std::string output_;
  std::string pending_;  // read from the program, not shown yet
  pid_t programPid_ = -1;
  std::string replies_;  // the emulator's answers to the program's queries
  bool answersQueries_;
  TerminalKind kind_;
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells_ = 0;
  std::vector<std::vector<VTermScreenCell>> scrollback_;
  bool bringsRowsBack_ = true;
};

// The emulator keeps the keypad's mode but answers the question about it (DECRQM 66) with
// "unknown"; the harness answers it as a terminal that knows, from what the keypad sends.
std::string withKeypadAnswer(std::string replies, bool applicationKeypad);

// Whether the settings a shell relies on came back: line editing, echo, signals, CR/NL
// translation, output processing; the whole of the settings is compared.
::testing::AssertionResult sameTerminalSettings(const termios& expected, const termios& actual);

}  // namespace quillset::test
