// The text screen, written straight into video memory: printing through
// the BIOS one cell at a time would be slow and would scroll at the corner.
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

namespace {

constexpr uint8_t Columns = 80;
constexpr uint16_t ColourTextSegment = 0xB800;
constexpr uint16_t MonochromeTextSegment = 0xB000;
constexpr uint8_t MonochromeTextMode = 7;
constexpr uint16_t VideoModeOffset = 0x49;
constexpr uint16_t LastRowOffset = 0x84;  // rows - 1, kept by EGA and later BIOSes
constexpr uint8_t MaximumRows = 50;

uint16_t TextSegment() {
    return PeekByte(BiosDataSegment, VideoModeOffset) == MonochromeTextMode ? MonochromeTextSegment : ColourTextSegment;
}

// Older BIOSes leave the last-row byte at 0; their screens have 25 rows.
uint8_t RowsOnScreen() {
    uint8_t lastRow = PeekByte(BiosDataSegment, LastRowOffset);
    if (lastRow == 0 || lastRow >= MaximumRows) return 25;
    return static_cast<uint8_t>(lastRow + 1);
}

}  // namespace

void PutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    // A cell off the screen would land in another page or past video memory.
    if (row < 1 || row > RowsOnScreen() || column < 1 || column > Columns) return;
    uint16_t offset = static_cast<uint16_t>(((row - 1) * Columns + (column - 1)) * 2);
    PokeWord(TextSegment(), offset, static_cast<uint16_t>(attribute << 8 | character));
}

void ScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    if (top < 1 || bottom < top) return;
    Registers r{};
    r.ax = 0x0601;
    r.bx = static_cast<uint16_t>(attribute << 8);
    r.cx = static_cast<uint16_t>((top - 1) << 8);
    r.dx = static_cast<uint16_t>((bottom - 1) << 8 | (Columns - 1));
    CallVideoBios(r);
}

void SetCursor(uint8_t row, uint8_t column) {
    if (row < 1 || column < 1) return;
    Registers r{};
    r.ax = 0x0200;
    r.bx = 0;  // page 0, the page PutCell writes
    r.dx = static_cast<uint16_t>((row - 1) << 8 | (column - 1));
    CallVideoBios(r);
}

}  // namespace panelset::dos
