/*
 * Draws into Cells, a copy of the console window, and sends changed rows to the console in one
 * block. OpenConsoleScreen must succeed first: it records the window's position and size, saves
 * the colours and cursor, and fills the copy. Puts and scrolls then change the copy and widen the
 * dirty band, which ConsoleFlush writes and empties. Rows and columns count from 1 within the
 * window; Left and Top turn them into buffer positions.
 */
#include "platform/win32/console_screen.h"

#include <algorithm>

#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

constexpr int PcColumns = 80;
constexpr int PcRows = 24;
constexpr int MostRows = 255;

CHAR_INFO Cell(uint8_t character, uint8_t attribute) {
    CHAR_INFO cell{};
    cell.Char.UnicodeChar = static_cast<WCHAR>(Cp437Glyph(character));
    cell.Attributes = attribute;
    return cell;
}

// Keeps one band, not a list of rows: changes to rows 3 and 20 write 3 to 20. The rows between are
// rewritten from the copy.
void MarkDirty(ConsoleScreen& screen, int top, int bottom) {
    if (screen.DirtyTop == 0) {
        screen.DirtyTop = top;
        screen.DirtyBottom = bottom;
        return;
    }
    screen.DirtyTop = std::min(screen.DirtyTop, top);
    screen.DirtyBottom = std::max(screen.DirtyBottom, bottom);
}

// What the window shows now, so that a scroll moves what the user saw.
void ReadWindow(ConsoleScreen& screen) {
    // The cells start as grey blanks, so they hold defined contents even if the read fails.
    screen.Cells.assign(static_cast<size_t>(screen.Rows) * screen.Columns, Cell(' ', 7));
    SMALL_RECT region{screen.Left, screen.Top, static_cast<SHORT>(screen.Left + screen.Columns - 1),
                      static_cast<SHORT>(screen.Top + screen.Rows - 1)};
    ReadConsoleOutputW(screen.Output, screen.Cells.data(),
                       {static_cast<SHORT>(screen.Columns), static_cast<SHORT>(screen.Rows)}, {0, 0}, &region);
}

CHAR_INFO& At(ConsoleScreen& screen, int row, int column) {
    // Row 2, column 1 of an 80-column screen is index 80.
    return screen.Cells[static_cast<size_t>(row - 1) * screen.Columns + (column - 1)];
}

}  // namespace

bool IsConsole(HANDLE output) {
    DWORD mode;
    return GetConsoleMode(output, &mode) != 0;
}

bool OpenConsoleScreen(ConsoleScreen& screen, HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!IsConsole(output) || !GetConsoleScreenBufferInfo(output, &info)) return false;
    // A narrower buffer or window would cut the box; a lower window would
    // lose the bottom rows, where the messages go.
    const int windowRows = info.srWindow.Bottom - info.srWindow.Top + 1;
    // Window edges are inclusive, hence the + 1: 0 to 79 is 80 columns.
    const int windowColumns = info.srWindow.Right - info.srWindow.Left + 1;
    if (info.dwSize.X < PcColumns || windowColumns < PcColumns || windowRows < PcRows) return false;
    screen.Output = output;
    screen.Left = info.srWindow.Left;
    screen.Top = info.srWindow.Top;
    screen.Rows = std::min(windowRows, MostRows);
    screen.Columns = PcColumns;
    screen.SavedAttributes = info.wAttributes;
    GetConsoleCursorInfo(output, &screen.SavedCursor);
    // Set after both values are stored, because ConsoleRestore relies on it before using them.
    screen.Saved = true;
    // Needs the handle, position and size set above.
    ReadWindow(screen);
    return true;
}

void ConsolePut(ConsoleScreen& screen, int row, int column, uint8_t character, uint8_t attribute) {
    if (row < 1 || row > screen.Rows || column < 1 || column > screen.Columns) return;
    At(screen, row, column) = Cell(character, attribute);
    MarkDirty(screen, row, row);
}

void ConsoleScrollUp(ConsoleScreen& screen, int top, int bottom, uint8_t attribute) {
    top = std::max(top, 1);
    bottom = std::min(bottom, screen.Rows);
    if (top > bottom) return;
    // Goes from the top down so that each row is copied before it is overwritten; the other order
    // would repeat the bottom row throughout.
    for (int row = top; row < bottom; ++row) std::copy_n(&At(screen, row + 1, 1), screen.Columns, &At(screen, row, 1));
    std::fill_n(&At(screen, bottom, 1), screen.Columns, Cell(' ', attribute));
    MarkDirty(screen, top, bottom);
}

void ConsoleFlush(ConsoleScreen& screen) {
    if (screen.DirtyTop == 0) return;
    const int rows = screen.DirtyBottom - screen.DirtyTop + 1;
    // With Top at 100, dirty rows 3 to 5 go to buffer rows 102 to 104.
    SMALL_RECT region{screen.Left, static_cast<SHORT>(screen.Top + screen.DirtyTop - 1),
                      static_cast<SHORT>(screen.Left + screen.Columns - 1),
                      static_cast<SHORT>(screen.Top + screen.DirtyBottom - 1)};
    WriteConsoleOutputW(screen.Output, &At(screen, screen.DirtyTop, 1),
                        {static_cast<SHORT>(screen.Columns), static_cast<SHORT>(rows)}, {0, 0}, &region);
    screen.DirtyTop = 0;
    screen.DirtyBottom = 0;
}

void ConsoleMoveCursor(ConsoleScreen& screen, int row, int column) {
    // Pending cells are drawn first, so the text is on the console by the time the cursor moves.
    ConsoleFlush(screen);
    // A position outside the screen is pulled to the nearest edge here, where ConsolePut would
    // drop it.
    row = std::clamp(row, 1, screen.Rows);
    column = std::clamp(column, 1, screen.Columns);
    SetConsoleCursorPosition(screen.Output,
                             {static_cast<SHORT>(screen.Left + column - 1), static_cast<SHORT>(screen.Top + row - 1)});
}

void ConsoleRestore(const ConsoleScreen& screen) {
    if (!screen.Saved) return;
    SetConsoleTextAttribute(screen.Output, screen.SavedAttributes);
    SetConsoleCursorInfo(screen.Output, &screen.SavedCursor);
}

}  // namespace panelset::win32
