/*
 * Gathers lines in a buffer the caller owns and passes them to the write callback in batches.
 * HoldLine empties it through DeliverHeld when room runs out; the last bytes stay held until the
 * caller delivers them.
 */
#include "platform/native/line_buffer.h"

#include <algorithm>
#include <cstring>

namespace panelset::native {

uint16_t DeliverHeld(LineBuffer& buffer, WriteHeldBytes write) {
    if (buffer.Length == 0) return 0;
    const uint16_t result = write(buffer.Bytes, buffer.Length);
    buffer.Length = 0;
    return result;
}

uint16_t HoldLine(LineBuffer& buffer, std::string_view line, WriteHeldBytes write) {
    if (LineBuffer::Capacity - buffer.Length < line.size()) {
        if (const uint16_t result = DeliverHeld(buffer, write); result != 0) return result;
    }
    while (!line.empty()) {
        const size_t part = std::min(line.size(), LineBuffer::Capacity - buffer.Length);
        std::memcpy(buffer.Bytes + buffer.Length, line.data(), part);
        buffer.Length += part;
        line.remove_prefix(part);
        // A line that just fills the buffer stays held; 5000 bytes into an empty one write 4096
        // and keep 904.
        if (line.empty()) break;
        if (const uint16_t result = DeliverHeld(buffer, write); result != 0) return result;
    }
    return 0;
}

}  // namespace panelset::native
