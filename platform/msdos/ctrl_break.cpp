// Ctrl-C and Ctrl-Break.  With BREAK ON, DOS looks for them on every int 21h
// call and, through int 23h, ends the program on the spot: between the two
// record writes, or with exit code 0 after a fatal error, so that a batch
// file would take a half-done run for a success.  The program's own pause
// already ends at any key, Ctrl-C included, so int 23h is answered by doing
// nothing.  DOS puts the previous handler back when the program ends.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

extern "C" void panelset_dos_break_handler();

asm(".pushsection .text.panelset_dos_break, \"ax\"\n"
    ".globl panelset_dos_break_handler\n"
    "panelset_dos_break_handler:\n"
    "    iretw\n"
    ".popsection\n");

namespace panelset::dos {

void IgnoreCtrlBreak() {
    const uint16_t offset = NearOffset(reinterpret_cast<const void*>(&panelset_dos_break_handler));
    // DS already holds the program's segment, which is where the handler lives.
    Registers r{};
    r.ax = 0x2523;
    r.dx = offset;
    CallDos(r);
}

}  // namespace panelset::dos
