// The command tail as DOS left it in the program segment prefix: a length
// byte at 80h and the typed bytes from 81h, ended by a carriage return.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

namespace {
constexpr uint16_t TailLengthOffset = 0x80;
constexpr uint16_t TailOffset = 0x81;
// The tail area ends at the end of the PSP, whatever the length byte claims.
constexpr uint16_t TailRoom = 0x100 - TailOffset;
}  // namespace

uint16_t GetCommandTail(uint8_t* buffer, uint16_t capacity) {
    const uint16_t psp = ProgramSegmentPrefix();
    uint16_t limit = PeekByte(psp, TailLengthOffset);
    if (limit > TailRoom) limit = TailRoom;
    uint16_t length = 0;
    while (length < limit) {
        uint8_t byte = PeekByte(psp, static_cast<uint16_t>(TailOffset + length));
        if (byte == '\r' || byte == 0) break;
        if (length < capacity) buffer[length] = byte;
        ++length;
    }
    return length;
}

}  // namespace panelset::dos
