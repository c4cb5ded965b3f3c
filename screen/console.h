// The text console: a cursor, current colours and a scrolling text window
// over the platform's cell screen, as a PC's text-mode runtime keeps them.
// Rows and columns count from 1; the screen is 80 columns wide.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset {

constexpr uint8_t ScreenColumns = 80;
constexpr uint8_t DefaultScreenRows = 25;

// Fills in the physical screen size; the window becomes the whole screen.
void InitConsole();
void ClearWindow();                           // in the current colours; cursor to the window's top left
void SetTextWindow(uint8_t bottomRow);        // rows 1 to bottomRow
void ResetTextWindow();                       // the whole screen
void SetColours(int16_t fore, int16_t back);  // 16-31 are blinking foregrounds
void MoveToRow(int16_t row);                  // the column stays
void MoveToColumn(int16_t column);            // the row stays
void MoveTo(int16_t row, int16_t column);
void Print(std::string_view text);  // no line end
void PrintRepeated(uint8_t character, uint8_t count);
void PrintNumber(int32_t value);       // leading blank (or minus) and a trailing blank
void LineEnd();                        // column 1 of the next row, scrolling at the window's bottom
void AdvanceToColumn(int16_t column);  // blanks up to `column`, like a tab stop
int16_t CursorRow();
int16_t CursorColumn();

}  // namespace panelset
