// The text screen of this process: live on a terminal that can hold the
// PC's 80 by 24 screen, else a page printed at the end (standard output is
// a file, a pipe, a dumb or a smaller terminal).
#pragma once

#include <cstdint>

namespace panelset::posix {

void PutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute);
void ScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute);
void SetCursor(uint8_t row, uint8_t column);
void QueryVideo(int16_t* rows, uint16_t* flags);
// False when nobody can watch a pause: the output is not a terminal.
bool PauseIsWatched();

// Writes out what is waiting to be shown.
void FlushScreen();
// The same before a look at the keyboard, which only a pause takes: the
// user must see what the key answers, so a page on a terminal is printed
// as it stands.
void ShowScreenForKey();
// The last output: the page, or the terminal's own state put back.  The
// page of a run that failed goes to standard error unless a terminal shows
// standard output, so that a script capturing it gets nothing on a failure.
void FinishScreen(bool runFailed);

// True when the NO_COLOR convention asks for no colour (set and not empty).
bool ColourSuppressed();

}  // namespace panelset::posix
