// Lines of text to standard output, in the reader's character set with LF,
// for a terminal, a file or a pipe alike.
#pragma once

#include <cstdint>

namespace panelset::posix {

// The lines are held (platform/native/line_buffer.h) and go out when the
// buffer is full and at the flush, each write's failure reported by the call
// that made it.  From the first line on, the page goes to standard error.
uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length);
uint16_t FlushStandardOutput();
// Part of a line: held like a line, without its line end.
uint16_t WriteStandardOutputPiece(const uint8_t* piece, uint16_t length);

}  // namespace panelset::posix
