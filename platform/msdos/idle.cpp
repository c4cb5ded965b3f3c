// Giving the rest of a time slice away while the pause polls the clock, so
// that a multitasker running other BBS nodes is not starved.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

namespace {

// Before DOS 3 the multiplex interrupt was not DOS's: its vector may point
// nowhere, and calling through it would crash.
bool MultiplexInterruptUsable() {
    static int8_t usable = -1;
    if (usable < 0) {
        uint16_t segment = 0, offset = 0;
        if (DosMajorVersion() >= 3) {
            asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                         : "=r"(segment), "=b"(offset)
                         : "a"(static_cast<uint16_t>(0x352F))
                         : "memory", "cc");
        }
        usable = (segment != 0 || offset != 0) ? 1 : 0;
    }
    return usable == 1;
}

}  // namespace

void Idle() {
    if (!MultiplexInterruptUsable()) return;
    uint16_t ax = 0x1680;
    asm volatile("int $0x2F" : "+a"(ax) : : "memory", "cc");
}

}  // namespace panelset::dos
