// Lines of text to standard output, in UTF-8 with LF, for a terminal, a
// file or a pipe alike.
#pragma once

#include <cstdint>

namespace panelset::posix {

// The lines are held in a buffer and go out when it is full and at the
// flush, each write's failure reported by the call that made it.
uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length);
uint16_t FlushStandardOutput();
// True once a line went to standard output (or was tried): the process's
// own page then goes to standard error.
bool StandardOutputCarriesLines();

}  // namespace panelset::posix
