// SCRDUMP.COM: copies the text screen (80 columns of character and
// attribute, as many rows as the BIOS reports) into C:\SCREEN.BIN, so that
// a test on the host can compare what the program under test left on the
// screen (and where the cursor stands, in the two bytes after the cells).
// It prints nothing itself.
#include "tests/dosbox/dos_report.h"

namespace {
constexpr uint16_t MaximumRows = 50;
uint8_t screen[80 * MaximumRows * 2];

// EGA and later BIOSes keep the last row's number at 0040:0084.
uint16_t RowsOnScreen() {
    const uint8_t lastRow = panelset::dos::PeekByte(0x40, 0x84);
    return lastRow >= 1 && lastRow < MaximumRows ? lastRow + 1 : 25;
}

bool WriteAll(uint16_t handle, const uint8_t* data, uint16_t count) {
    panelset::dos::Registers r{};
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    r.dx = panelset::dos::NearOffset(data);
    return !panelset::dos::CallDos(r) && r.ax == count;
}
}  // namespace

extern "C" [[noreturn]] void panelset_dos_main() {
    // The monochrome mode 7 keeps its text at B000h.
    const uint16_t segment = panelset::dos::PeekByte(0x40, 0x49) == 7 ? 0xB000 : 0xB800;
    const uint16_t screenBytes = static_cast<uint16_t>(RowsOnScreen() * 80 * 2);
    for (uint16_t i = 0; i < screenBytes; ++i) screen[i] = panelset::dos::PeekByte(segment, i);
    // The BIOS cursor position of page 0, for the tests of where the cursor ends.
    uint8_t column = panelset::dos::PeekByte(0x40, 0x50);
    uint8_t row = panelset::dos::PeekByte(0x40, 0x51);
    panelset::dos::Registers r{};
    r.ax = 0x3C00;
    static const char name[] = "C:\\SCREEN.BIN";
    r.dx = panelset::dos::NearOffset(name);
    if (panelset::dos::CallDos(r)) dostest::Exit(1);
    uint16_t handle = r.ax;
    static uint8_t cursor[2];
    cursor[0] = static_cast<uint8_t>(row + 1);
    cursor[1] = static_cast<uint8_t>(column + 1);
    if (!WriteAll(handle, screen, screenBytes) || !WriteAll(handle, cursor, 2)) dostest::Exit(1);
    r = panelset::dos::Registers{};
    r.ax = 0x3E00;
    r.bx = handle;
    panelset::dos::CallDos(r);
    dostest::Exit(0);
}
