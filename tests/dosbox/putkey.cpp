// PUTKEY.COM [XXXX]: puts one key press into the BIOS keyboard buffer, so
// that the next program's pause ends at once instead of running its full
// length.  XXXX is the scan code and character in hexadecimal (2E03 is
// Ctrl-C); without it the key is the space bar.
#include "tests/dosbox/dos_report.h"

namespace {

constexpr uint16_t SpaceBar = 0x3920;  // scan code 39h, character 20h

uint16_t KeyFromCommandTail() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    const uint8_t length = panelset::dos::PeekByte(segment, 0x80);
    uint16_t key = 0;
    int digits = 0;
    for (uint16_t at = 0; at < length; ++at) {
        const uint8_t c = panelset::dos::PeekByte(segment, static_cast<uint16_t>(0x81 + at));
        int value = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (value < 0) continue;
        key = static_cast<uint16_t>(key << 4 | value);
        ++digits;
    }
    return digits == 4 ? key : SpaceBar;
}

}  // namespace

extern "C" [[noreturn]] void panelset_dos_main() {
    uint16_t ax = 0x0500;
    asm volatile("int $0x16" : "+a"(ax) : "c"(KeyFromCommandTail()) : "memory", "cc");
    dostest::Exit(static_cast<uint8_t>(ax));  // 0: stored, 1: buffer full
}
