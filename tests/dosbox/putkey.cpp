// PUTKEY.COM: puts one key press (the space bar) into the BIOS keyboard
// buffer, so that the next program's pause ends at once instead of running
// its full length.
#include "tests/dosbox/dos_report.h"

extern "C" [[noreturn]] void panelset_dos_main() {
    uint16_t ax = 0x0500;
    uint16_t cx = 0x3920;  // scan code 39h, character 20h
    asm volatile("int $0x16" : "+a"(ax) : "c"(cx) : "memory", "cc");
    dostest::Exit(static_cast<uint8_t>(ax));  // 0: stored, 1: buffer full
}
