/*
 * Runs a scrolling text window on top of the platform's single-cell calls. Printed bytes pass
 * through PutAtCursor, which stores the cell, steps the column and lets LineEnd wrap or scroll;
 * the printing function then places the visible cursor. Position, colours and sizes live in
 * State.Console, which InitConsole must fill first.
 */
#include "screen/console.h"

#include "platform/platform.h"
#include "state/program_state.h"

namespace panelset {

namespace {

ConsoleState& Console() { return State.Console; }

void PlaceCursor() { Platform->SetCursor(Console().Row, Console().Column); }

// Clamps to the screen, not the window, so a row beneath the window can still be reached.
uint8_t ClampRow(int16_t row) {
    if (row < 1) return 1;
    if (row > Console().PhysicalRows) return Console().PhysicalRows;
    return static_cast<uint8_t>(row);
}

uint8_t ClampColumn(int16_t column) {
    if (column < 1) return 1;
    if (column > ScreenColumns) return ScreenColumns;
    return static_cast<uint8_t>(column);
}

// Filling column 80 wraps at once, so an 80-byte text from column 1 already ends on the next row,
// or scrolls on the window's last one.
void PutAtCursor(uint8_t character) {
    Platform->PutCell(Console().Row, Console().Column, character, Console().Attribute);
    if (++Console().Column > ScreenColumns) LineEnd();
}

}  // namespace

void InitConsole() {
    int16_t rows = 0;
    uint16_t flags = 0;
    Platform->QueryVideo(&rows, &flags);
    // The upper limit comes before the narrowing, as 256 would become 0 in a byte.
    Console().PhysicalRows = rows < 2 ? DefaultScreenRows : static_cast<uint8_t>(rows > 255 ? 255 : rows);
    Console().WindowBottom = Console().PhysicalRows;
    Console().Attribute = 7;
    Console().Row = 1;
    Console().Column = 1;
}

void ClearWindow() {
    for (uint8_t row = 1; row <= Console().WindowBottom; ++row)
        for (uint8_t column = 1; column <= ScreenColumns; ++column)
            Platform->PutCell(row, column, ' ', Console().Attribute);
    Console().Row = 1;
    Console().Column = 1;
    PlaceCursor();
}

void SetTextWindow(uint8_t bottomRow) { Console().WindowBottom = ClampRow(bottomRow); }

void ResetTextWindow() { Console().WindowBottom = Console().PhysicalRows; }

void SetColours(int16_t fore, int16_t back) {
    // Background goes to bits 4 to 6, foreground to bits 0 to 3 and blinking to bit 7: 31 on 1
    // gives 16 + 15 + 128 = 159.
    uint8_t attribute = static_cast<uint8_t>(((back & 7) << 4) | (fore & 15));
    if (fore & 16) attribute |= 128;
    Console().Attribute = attribute;
}

void MoveToRow(int16_t row) {
    Console().Row = ClampRow(row);
    PlaceCursor();
}

void MoveToColumn(int16_t column) {
    Console().Column = ClampColumn(column);
    PlaceCursor();
}

void MoveTo(int16_t row, int16_t column) {
    Console().Row = ClampRow(row);
    Console().Column = ClampColumn(column);
    PlaceCursor();
}

void Print(std::string_view text) {
    for (char c : text) PutAtCursor(static_cast<uint8_t>(c));
    PlaceCursor();
}

void PrintRepeated(uint8_t character, uint8_t count) {
    for (uint8_t i = 0; i < count; ++i) PutAtCursor(character);
    PlaceCursor();
}

void PrintNumber(int32_t value) {
    Text number;
    number.Clear();
    number.AppendNumber(value);
    number.AppendByte(' ');
    Print(number.View());
}

void LineEnd() {
    Console().Column = 1;
    // Also catches a cursor placed beneath the window, which returns to the window's last row.
    if (Console().Row >= Console().WindowBottom) {
        Platform->ScrollUp(1, Console().WindowBottom, Console().Attribute);
        Console().Row = Console().WindowBottom;
    } else {
        ++Console().Row;
    }
    PlaceCursor();
}

// The column must not exceed 80: PutAtCursor wraps to 1 after 80, so the loop would never end.
void AdvanceToColumn(int16_t column) {
    while (Console().Column < column) PutAtCursor(' ');
    PlaceCursor();
}

int16_t CursorRow() { return Console().Row; }
int16_t CursorColumn() { return Console().Column; }

}  // namespace panelset
