// The screen when standard output is a terminal that can hold it: PC text
// cells drawn live with ANSI escape sequences, PC colours mapped to the
// terminal's 16, code page 437 shown in the terminal's character set.
// Output is gathered and written at the points where the user must see it
// (cursor moves, pauses, the end).
#pragma once

#include <cstdint>
#include <string>

#include "platform/native/charset.h"

namespace panelset::posix {

// The PC's colour order (black, blue, green, cyan, red, magenta, brown,
// grey) in ANSI's (black, red, green, yellow, blue, magenta, cyan, white).
int AnsiColourOf(int pcColour);

// The SGR sequence for a PC attribute.  Without colour (NO_COLOR) it shows
// as a monochrome adapter would: bright as bold, a light background as
// reverse video, blink as blink.
std::string SgrFor(uint8_t attribute, bool colour);

struct TerminalScreen {
    std::string Pending;  // written at the next flush
    bool Colour = true;
    native::Charset Charset = native::Charset::Utf8;
    int Rows = 0;     // as the run found them; 0 when the terminal
    int Columns = 0;  // does not tell
    bool Started = false;
    int CursorRow = 0;  // 0 when the terminal's cursor is not known
    int CursorColumn = 0;
    int Attribute = -1;  // the attribute in force, -1 when unknown
};

void TerminalPut(TerminalScreen& screen, int row, int column, uint8_t character, uint8_t attribute);
// Scrolls the terminal's own lines, so that what was on the terminal before
// the program moves up as it would on a PC screen.
void TerminalScrollUp(TerminalScreen& screen, int top, int bottom, uint8_t attribute);
void TerminalMoveCursor(TerminalScreen& screen, int row, int column);
// The text that leaves the terminal as the program found it.
std::string TerminalFinish(TerminalScreen& screen);

// The fixed sequence that resets colours and line wrap; safe to write from
// a signal handler.
extern const char TerminalResetSequence[];

}  // namespace panelset::posix
