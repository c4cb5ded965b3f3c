// Lines of text to standard output, in UTF-8 with LF, for a terminal, a
// file or a pipe alike.
#pragma once

#include <cstdint>

namespace panelset::posix {

uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length);
// True once a line went to standard output (or was tried): the process's
// own page then goes to standard error.
bool StandardOutputCarriesLines();

}  // namespace panelset::posix
