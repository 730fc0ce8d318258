/*
 * Compares a terminal session with the expected text and colours, and probes whether a finished
 * program left the terminal usable. The checks gather their findings in a stream and succeed when
 * it stays empty; otherwise the findings are returned with the session's own description. Rows and
 * columns count from 1. The final probe overwrites the screen, so checks of what the program
 * displayed must come before it.
 */
#include "screen_checks.h"

#include <sstream>

#include "cp437_oracle.h"

namespace quillset::test {

::testing::AssertionResult shows(const TerminalSession& session, int row, int column,
                                 std::string_view text, Colours colours) {
  // Foreground 20 becomes colour 4 blinking, and background 12 becomes 4, since backgrounds 8 to
  // 15 fold onto 0 to 7.
  const int foreground = colours.foreground & 15;
  const int background = colours.background & 7;
  const bool blink = colours.foreground >= 16;
  std::ostringstream problems;
  if (!session.showsText(row, column, text)) {
    problems << "row " << row << " column " << column << " shows \""
             << oracleUtf8FromCp437(session.text(row, column, static_cast<int>(text.size())))
             << "\" instead of \"" << oracleUtf8FromCp437(text) << "\"\n";
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    if (c > session.columns()) break;
    CellLook look = session.cell(row, c);
    bool wrong = look.background != background;
    if (text[i] != ' ') wrong = wrong || look.foreground != foreground || look.blink != blink;
    if (wrong) {
      problems << "row " << row << " column " << c << " '" << oracleUtf8FromCp437(text.substr(i, 1))
               << "' is " << look.foreground << " on " << look.background
               << (look.blink ? " blinking" : "") << ", wanted " << foreground << " on "
               << background << (blink ? " blinking" : "") << "\n";
      // One wrong cell is enough; a wrongly coloured row would otherwise give a message for each
      // column.
      break;
    }
  }
  if (problems.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problems.str() << session.describe();
}

::testing::AssertionResult showsRow(const TerminalSession& session, int row, std::string_view text,
                                    Colours colours) {
  std::string whole(text);
  // This pads a short text and also cuts one longer than the row.
  whole.resize(static_cast<std::size_t>(session.columns()), ' ');
  return shows(session, row, 1, whole, colours);
}

::testing::AssertionResult leftTerminalSane(TerminalSession& session) {
  std::ostringstream problems;
  // Settings and cursor are read before the probes below write to the session.
  auto settings = sameTerminalSettings(session.shellSettings(), session.terminalSettings());
  if (!settings) problems << settings.message() << "\n";
  if (!session.cursorVisible()) problems << "the cursor is left hidden\n";
  if (session.cursorShape() != VTERM_PROP_CURSORSHAPE_BLOCK)
    problems << "the cursor shape is left changed (" << session.cursorShape() << ")\n";

  const int rows = session.rows();
  const int columns = session.columns();
  // Five more than a row holds: at 80 columns, 80 land on row 1 and five wrap to row 2.
  std::string probe(static_cast<std::size_t>(columns) + 5, 'w');
  session.shellWrites("\x1b[1;1H" + probe);
  if (!session.showsText(1, 1, std::string(static_cast<std::size_t>(columns), 'w')) ||
      !session.showsText(2, 1, "wwwww"))
    problems << "text written after the program does not wrap at the right margin\n";
  // The probe set no colours, so it shows whatever attributes the program left in force.
  CellLook first = session.cell(1, 1);
  CellLook last = session.cell(1, columns);
  if (!first.defaultForeground || !first.defaultBackground || first.blink ||
      !last.defaultForeground || !last.defaultBackground || last.blink)
    problems << "text written after the program does not get the terminal's own colours\n";
  // X starts on the bottom row and must move up one as Y takes its place; a scrolling region left
  // behind could prevent that.
  session.shellWrites("\x1b[" + std::to_string(rows) + ";1HX\r\nY");
  if (!session.showsText(rows - 1, 1, "X") || !session.showsText(rows, 1, "Y"))
    problems << "a new line on the bottom row does not scroll the whole screen\n";

  if (problems.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problems.str() << session.describe();
}

}  // namespace quillset::test
