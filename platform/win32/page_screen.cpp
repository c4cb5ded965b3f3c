/*
 * Keeps a text page as code page 437 bytes and turns it into UTF-8 once it is complete. Callers
 * count rows and columns from 1 and the array from 0; a cell outside the page is dropped.
 */
#include "platform/win32/page_screen.h"

#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

bool InPage(int row, int column) {
    return row >= 1 && row <= PageRows && column >= 1 && column <= PageColumns;
}

// Code 0 shows blank on the PC, like the blank itself.
bool IsBlank(uint8_t character) { return character == ' ' || character == 0; }

}  // namespace

void ClearPage(Page& page) {
    for (auto& row : page.Characters) row.fill(' ');
}

void PutPageCell(Page& page, int row, int column, uint8_t character) {
    if (InPage(row, column)) page.Characters[row - 1][column - 1] = character;
}

void ScrollPageUp(Page& page, int top, int bottom) {
    if (top < 1) top = 1;
    if (bottom > PageRows) bottom = PageRows;
    if (top > bottom) return;
    // Going downwards, a row is copied before it is overwritten: for 1 to 3, row 2 moves to 1,
    // then 3 to 2.
    for (int row = top; row < bottom; ++row) page.Characters[row - 1] = page.Characters[row];
    page.Characters[bottom - 1].fill(' ');
}

std::string PageText(const Page& page) {
    std::string text;
    // Blank rows wait here until text follows, so those at the page's end vanish.
    std::string pendingRows;
    for (const auto& row : page.Characters) {
        int length = PageColumns;
        while (length > 0 && IsBlank(row[length - 1])) --length;
        if (length == 0) {
            pendingRows += "\r\n";
            continue;
        }
        text += pendingRows;
        pendingRows.clear();
        for (int column = 0; column < length; ++column) AppendUtf8(text, Cp437Glyph(row[column]));
        text += "\r\n";
    }
    return text;
}

}  // namespace panelset::win32
