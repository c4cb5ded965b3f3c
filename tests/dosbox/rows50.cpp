// ROWS50.COM: switches a VGA to 50 text rows (the 8x8 character set), as
// MODE CON LINES=50 does under DOS.
#include "tests/dosbox/dos_report.h"

extern "C" [[noreturn]] void panelset_dos_main() {
    panelset::dos::Registers r{};
    r.ax = 0x1112;
    r.bx = 0;
    panelset::dos::CallVideoBios(r);
    dostest::Exit(0);
}
