/*
 * Keeps the screen as two grids, characters and attributes, and turns the characters into text at
 * the end. Rows and columns come in 1-based and are lowered by one at each array access; the
 * attributes never reach the text.
 */
#include "platform/native/text_page.h"

namespace panelset::native {
namespace {

bool InPage(int row, int column) { return row >= 1 && row <= PageRows && column >= 1 && column <= PageColumns; }

// Code 0 shows blank on the PC, like the blank itself.
bool IsBlank(uint8_t character) { return character == ' ' || character == 0; }

void BlankRow(Page& page, int row, uint8_t attribute) {
    page.Characters[row - 1].fill(' ');
    page.Attributes[row - 1].fill(attribute);
}

}  // namespace

void ClearPage(Page& page) {
    for (int row = 1; row <= PageRows; ++row) BlankRow(page, row, 7);
}

void PutPageCell(Page& page, int row, int column, uint8_t character, uint8_t attribute) {
    if (!InPage(row, column)) return;
    page.Characters[row - 1][column - 1] = character;
    page.Attributes[row - 1][column - 1] = attribute;
}

// A range that is empty after clamping changes nothing; a range of one row is just blanked.
void ScrollPageUp(Page& page, int top, int bottom, uint8_t attribute) {
    if (top < 1) top = 1;
    if (bottom > PageRows) bottom = PageRows;
    if (top > bottom) return;
    // Runs downwards so that each row is copied before it is overwritten; index row is the line
    // below, counted from 0.
    for (int row = top; row < bottom; ++row) {
        page.Characters[row - 1] = page.Characters[row];
        page.Attributes[row - 1] = page.Attributes[row];
    }
    BlankRow(page, bottom, attribute);
}

std::string PageText(const Page& page, std::string_view lineEnd, Charset charset) {
    std::string text;
    std::string pendingRows;
    for (const auto& row : page.Characters) {
        int length = PageColumns;
        while (length > 0 && IsBlank(row[length - 1])) --length;
        // Blank rows wait until a later row has text. With text in rows 1 and 4 only, four lines
        // come out and rows 5 to 25 leave nothing.
        if (length == 0) {
            pendingRows += lineEnd;
            continue;
        }
        text += pendingRows;
        pendingRows.clear();
        for (int column = 0; column < length; ++column) AppendCp437In(text, row[column], charset);
        text += lineEnd;
    }
    return text;
}

}  // namespace panelset::native
