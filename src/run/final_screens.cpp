/*
 * Prints the two screens a run can end on and closes its files. Both screens finish in endRun,
 * after their text is printed, so an exception from closing reaches the caller with the text
 * already given to the screen.
 */
#include "run/final_screens.h"

#include <string>

namespace quillset {

namespace {

constexpr const char* errorTitle = "             AN ERROR HAS OCCURED";
constexpr const char* errorReasons = "   This could be caused for many reasons...";
constexpr const char* errorCauses[] = {
    "   1) The Hub You Entered Does Not Exist Under That Name",
    "   2) You Entered A Security Level Greater Than 255",
    "   3) One Of The Hub Files Is Not Properly Setup",
};
constexpr const char* errorContact = "   Contact LANTERN BBS If Problems Persist";

// Each string is one screen line. Doubled blanks fill every line but the last to 60 columns after
// the indent, so a changed word means spacing its line again.
constexpr const char* closingText[] = {
    "         QuillSet v1.0 was made specifically to be  used with Tolvane",
    "         and the  Spitfire BBS Package  to speed up the setup of this",
    "         net on Spitfire BBS'.  If you do  not  like the changes this",
    "         program  has  made to  your Spitfire 3.5 message base,  copy",
    "         SFMCONF.TLV  to  SFMCONF.DAT.   Please  note  that  for this",
    "         program to work properly, it must be placed in your spitfire",
    "         home directory and  Test Files Upon Boot  must be set to yes",
    "         in Spitfire for the first time you use this program.",
};
constexpr const char* closingContact =
    "               Contact Lantern BBS for any questions/comments";
constexpr const char* dialUpIndent = "                        ";

std::string dialUpLine(const std::string& number, int node) {
  // Byte FE is the small square of code page 437. The blank after each `\xFE` also ends the
  // escape, which would otherwise take in a following hex digit.
  return std::string(dialUpIndent) + number + " \xFE 14.4 \xFE Node " + std::to_string(node);
}

}  // namespace

void showErrorScreen(TextScreen& screen, FileTable& files) {
  screen.clearScreen();
  screen.setColour(colour::blinkingBrightWhiteOnBlack);
  screen.soundBell();
  screen.printLine(errorTitle);
  screen.setColour(colour::brightWhiteOnBlack);
  screen.printLine();
  screen.printLine();
  screen.printLine(errorReasons);
  screen.setColour(colour::lightMagentaOnBlack);
  screen.printLine();
  for (const char* cause : errorCauses) screen.printLine(cause);
  screen.printLine();
  screen.setColour(colour::lightGreenOnBlack);
  screen.printLine(errorContact);
  // endRun goes over these two slots again through closeAll, so closing a slot that is already
  // closed must stay harmless.
  files.closeImportFiles();
  endRun(files);
}

void showClosingScreen(TextScreen& screen, FileTable& files, const Settings& settings) {
  screen.clearScreen();
  screen.setColour(colour::lightBlueOnBlack);
  for (const char* line : closingText) screen.printLine(line);
  screen.printLine();
  screen.printLine(closingContact);
  screen.printLine(dialUpLine(settings.supportDialUp1, 1));
  screen.printLine(dialUpLine(settings.supportDialUp2, 2));
  screen.printLine();
  endRun(files);
}

void endRun(FileTable& files) {
  files.closeAll();
}

}  // namespace quillset
