// The text screen of this process: live on a terminal, or a page printed at
// the end when standard output goes to a file or a pipe.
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
// The last output: the page, or the terminal's own state put back.
void FinishScreen();

// True when the NO_COLOR convention asks for no colour (set and not empty).
bool ColourSuppressed();

}  // namespace panelset::posix
