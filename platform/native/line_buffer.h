// The lines of the node list on their way to standard output when it is a
// file or a pipe: held here and written a buffer at a time, since one write
// per line would cost the list a system call for every node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace panelset::native {

// Zero bytes when nothing is held, so that the buffer takes no room in the
// program's file and no page until the first line.
struct LineBuffer {
    static constexpr size_t Capacity = 4096;
    char Bytes[Capacity];
    size_t Length;
};

// Writes bytes to standard output: 0, or the DOS error code of the failure.
using WriteHeldBytes = uint16_t (*)(const char* bytes, size_t count);

// Takes one line, already in the host's characters and with its line end.
// A line goes out whole when it fits, so that a reader of a pipe never
// waits on half a line; only one longer than the buffer is split.  0, or
// the error of a write that making room needed.
uint16_t HoldLine(LineBuffer& buffer, std::string_view line, WriteHeldBytes write);

// Writes what is held.  What does not go out is dropped: the run fails on
// it, and a later flush on the way out must not try the same bytes again.
uint16_t DeliverHeld(LineBuffer& buffer, WriteHeldBytes write);

}  // namespace panelset::native
