// The BIOS keyboard buffer.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

bool KeyPressed() {
    uint8_t empty;
    asm volatile("int $0x16\n\tsetz %0" : "=qm"(empty) : "a"(static_cast<uint16_t>(0x0100)) : "memory", "cc");
    if (empty) return false;
    // Function 00h takes the whole key, so a function or cursor key with its
    // two-byte code goes in one read.
    asm volatile("int $0x16" : : "a"(static_cast<uint16_t>(0x0000)) : "memory", "cc");
    return true;
}

// The PC screen is the console the operator sits at.
bool PauseIsWatched() { return true; }

}  // namespace panelset::dos
