#include "platform/posix/terminal_screen.h"

#include "platform/native/charset.h"

namespace panelset::posix {
namespace {

constexpr int ScreenColumns = 80;

// Line wrap is off while the program draws: a cell in the last column must
// not push the cursor to the next row as it would on a narrow terminal.
constexpr char StartSequence[] = "\x1b[?7l";

void Start(TerminalScreen& screen) {
    if (screen.Started) return;
    screen.Started = true;
    screen.Pending += StartSequence;
}

void SetAttribute(TerminalScreen& screen, uint8_t attribute) {
    if (screen.Attribute == attribute) return;
    screen.Pending += SgrFor(attribute, screen.Colour);
    screen.Attribute = attribute;
}

bool OnScreen(const TerminalScreen& screen, int row, int column) {
    return row >= 1 && column >= 1 && column <= ScreenColumns && (screen.Rows == 0 || row <= screen.Rows);
}

}  // namespace

const char TerminalResetSequence[] = "\x1b[0m\x1b[?7h";

int AnsiColourOf(int pcColour) {
    static constexpr int Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return Ansi[pcColour & 7];
}

std::string SgrFor(uint8_t attribute, bool colour) {
    const int foreground = attribute & 15;
    const int background = (attribute >> 4) & 7;
    const bool blink = (attribute & 128) != 0;
    std::string sgr = "\x1b[0";
    if (colour) {
        const int base = foreground >= 8 ? 90 : 30;
        sgr += ";" + std::to_string(base + AnsiColourOf(foreground));
        sgr += ";" + std::to_string(40 + AnsiColourOf(background));
    } else {
        if (foreground >= 8) sgr += ";1";
        if (background != 0) sgr += ";7";
    }
    if (blink) sgr += ";5";
    return sgr + "m";
}

void TerminalMoveCursor(TerminalScreen& screen, int row, int column) {
    Start(screen);
    if (screen.CursorRow == row && screen.CursorColumn == column) return;
    screen.Pending += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    screen.CursorRow = row;
    screen.CursorColumn = column;
}

void TerminalPut(TerminalScreen& screen, int row, int column, uint8_t character, uint8_t attribute) {
    if (!OnScreen(screen, row, column)) return;
    TerminalMoveCursor(screen, row, column);
    SetAttribute(screen, attribute);
    native::AppendCp437In(screen.Pending, character, screen.Charset);
    if (column < ScreenColumns) {
        ++screen.CursorColumn;
        return;
    }
    // A wider terminal would go on showing, right of the PC screen, whatever
    // was on that row before; the row is cleared from there to its end.
    if (screen.Columns > ScreenColumns)
        screen.Pending += "\x1b[" + std::to_string(row) + ";" + std::to_string(ScreenColumns + 1) + "H\x1b[K";
    // In the last column the terminal holds the cursor there, pending a wrap.
    screen.CursorRow = 0;
}

void TerminalScrollUp(TerminalScreen& screen, int top, int bottom, uint8_t attribute) {
    if (top < 1) top = 1;
    if (screen.Rows > 0 && bottom > screen.Rows) bottom = screen.Rows;
    if (top > bottom) return;
    Start(screen);
    // The new bottom row takes the colour in force when the terminal scrolls.
    SetAttribute(screen, attribute);
    if (top == bottom) {
        TerminalMoveCursor(screen, bottom, 1);
        screen.Pending += "\x1b[2K";
        return;
    }
    screen.Pending += "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
    screen.Pending += "\x1b[" + std::to_string(bottom) +
                      ";1H\x1b"
                      "D\x1b[r";
    screen.CursorRow = 0;  // setting the region moved the cursor
}

std::string TerminalFinish(TerminalScreen& screen) {
    std::string out = std::move(screen.Pending);
    screen.Pending.clear();
    if (screen.Started) out += TerminalResetSequence;
    screen.Started = false;
    screen.Attribute = -1;
    return out;
}

}  // namespace panelset::posix
