/*
 * Ends the program through DOS function 4Ch, with the exit code in AL.
 */
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

void ExitProcess(uint8_t code) {
    for (;;) {
        asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)) : "memory");
    }
}

}  // namespace panelset::dos
