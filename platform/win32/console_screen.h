// The screen drawn live in the Windows console: the PC's 80 columns go to
// the visible window of the console's screen buffer, whose height (as the
// run found it) gives the number of rows.  Cells are kept in a copy of the
// window and written out in bands, when the cursor moves, a pause looks at
// the clock or the run ends.  PC attributes are console attributes as they
// stand.
#pragma once

#include <cstdint>
#include <vector>
#include <windows.h>

namespace panelset::win32 {

struct ConsoleScreen {
    HANDLE Output = INVALID_HANDLE_VALUE;
    SHORT Left = 0;
    SHORT Top = 0;
    int Rows = 0;
    int Columns = 0;
    std::vector<CHAR_INFO> Cells;
    int DirtyTop = 0;  // rows DirtyTop..DirtyBottom wait to be written; 0: none
    int DirtyBottom = 0;
    WORD SavedAttributes = 7;
    CONSOLE_CURSOR_INFO SavedCursor{};
    volatile bool Saved = false;
};

bool IsConsole(HANDLE output);
// False when `output` is no console, or one that cannot hold the PC's 80
// by 24 screen (a buffer or window narrower than 80 columns, a window
// lower than 24 rows).
bool OpenConsoleScreen(ConsoleScreen& screen, HANDLE output);
void ConsolePut(ConsoleScreen& screen, int row, int column, uint8_t character, uint8_t attribute);
void ConsoleScrollUp(ConsoleScreen& screen, int top, int bottom, uint8_t attribute);
void ConsoleMoveCursor(ConsoleScreen& screen, int row, int column);
void ConsoleFlush(ConsoleScreen& screen);
// The console's own colours and cursor shape back; the cells stay drawn.
void ConsoleRestore(const ConsoleScreen& screen);

}  // namespace panelset::win32
