// The cell screen: what the core put where, in which colours, and where the
// cursor was left.
#include <algorithm>
#include <stdexcept>

#include "platform/fake/fake_machine.h"
#include "platform/fake/fake_screen.h"

namespace panelset::fake {
namespace detail {
namespace {

// The character is the low byte and the attribute the high byte, so this is 0x0720.
constexpr uint16_t Blank = ' ' | (7 << 8);

// Rows and columns count from 1: row 2, column 1 is index 80. A bad position throws, so a test
// that reads outside the screen fails at once.
uint16_t& Cell(int row, int column) {
    if (row < 1 || row > M().Rows || column < 1 || column > ScreenColumns)
        throw std::out_of_range("no such cell on the fake screen");
    return M().Cells[(row - 1) * ScreenColumns + (column - 1)];
}

}  // namespace

// The size comes from Rows, which must be set before this is called.
void ResetScreenCells() { M().Cells.assign(M().Rows * ScreenColumns, Blank); }

void FakePutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    // A stray write by the core is counted and dropped, where Cell would throw and cut the run
    // short.
    if (row < 1 || row > M().Rows || column < 1 || column > ScreenColumns) {
        ++M().OffScreenWrites;
        return;
    }
    if (column == ScreenColumns && character != ' ') ++M().Column80Writes;  // a clear may blank it
    Cell(row, column) = static_cast<uint16_t>(character | (attribute << 8));
}

void FakeScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    ++M().ScrollCalls;
    // A bottom beyond the screen is clipped to its last row. With top equal to bottom nothing
    // moves and that row is just blanked.
    int last = std::min<int>(bottom, M().Rows);
    if (top < 1 || top > last) return;
    // Going downwards reads each row before it is overwritten. For rows 2 to 4, row 3 goes to 2,
    // row 4 to 3, and row 4 is then blanked in `attribute`.
    for (int row = top; row < last; ++row)
        for (int column = 1; column <= ScreenColumns; ++column) Cell(row, column) = Cell(row + 1, column);
    for (int column = 1; column <= ScreenColumns; ++column)
        Cell(last, column) = static_cast<uint16_t>(' ' | (attribute << 8));
}

// Stored without a range check, so a test sees exactly the position that was asked for.
void FakeSetCursor(uint8_t row, uint8_t column) {
    M().CursorRow = row;
    M().CursorColumn = column;
}

void FakeQueryVideo(int16_t* rows, uint16_t* flags) {
    ++M().QueryVideoCalls;
    *rows = M().ReportedRows;
    *flags = M().ReportedFlags;
}

}  // namespace detail

using namespace detail;

void SetScreenRows(int rows) {
    M().Rows = rows;
    M().ReportedRows = static_cast<int16_t>(rows);
    ResetScreenCells();
}

void SetReportedVideo(int16_t rows, uint16_t flags) {
    // The cells keep their number of rows, so the report may differ from the screen that exists.
    M().ReportedRows = rows;
    M().ReportedFlags = flags;
}

int QueryVideoCalls() { return M().QueryVideoCalls; }

void FillScreen(uint8_t character, uint8_t attribute) {
    M().Cells.assign(M().Rows * ScreenColumns, static_cast<uint16_t>(character | (attribute << 8)));
}

// Gives an empty string when `first` is greater than `last`; a column or row off the screen throws
// from Cell.
std::string RowText(int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) text += static_cast<char>(Cell(row, column) & 0xFF);
    return text;
}

uint8_t CellCharacter(int row, int column) { return static_cast<uint8_t>(Cell(row, column) & 0xFF); }
uint8_t CellAttribute(int row, int column) { return static_cast<uint8_t>(Cell(row, column) >> 8); }
int CursorRow() { return M().CursorRow; }
int CursorColumn() { return M().CursorColumn; }
int OffScreenWrites() { return M().OffScreenWrites; }
int Column80Writes() { return M().Column80Writes; }
int ScrollCalls() { return M().ScrollCalls; }

}  // namespace panelset::fake
