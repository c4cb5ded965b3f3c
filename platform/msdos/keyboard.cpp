// The BIOS keyboard buffer.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

// Both functions answer in AX (the key's scan code and character), so AX
// is an output of each call, not a register the compiler may count on.
bool KeyPressed() {
    uint8_t empty;
    uint16_t ax = 0x0100;
    asm volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=qm"(empty) : : "memory", "cc");
    if (empty) return false;
    // Function 00h takes the whole key, so a function or cursor key with its
    // two-byte code goes in one read.
    ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
    return true;
}

// The PC screen is the console the operator sits at.
bool PauseIsWatched() { return true; }

}  // namespace panelset::dos
