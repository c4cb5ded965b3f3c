// The fake machine's text screen: 80 columns by a settable number of rows
// of (code page 437 byte, PC attribute) cells.
#pragma once

#include <cstdint>
#include <string>

namespace panelset::fake {

constexpr int ScreenColumns = 80;

// Rebuilds the screen with this many rows of blanks in 7 on 0, and makes
// QueryVideo report the same number.
void SetScreenRows(int rows);
// What QueryVideo reports, independently of the cells that exist (a display
// without an EGA or VGA BIOS reports 0 rows).
void SetReportedVideo(int16_t rows, uint16_t flags);
int QueryVideoCalls();

// Fills every cell with this character and attribute, e.g. to tell later
// writes from the untouched screen.
void FillScreen(uint8_t character, uint8_t attribute);

// Row `row` (1-based) as text, columns `first` to `last` inclusive.
std::string RowText(int row, int first = 1, int last = ScreenColumns);
uint8_t CellCharacter(int row, int column);
uint8_t CellAttribute(int row, int column);
int CursorRow();
int CursorColumn();

// Writes that fell outside the screen, and characters other than a blank
// written into column 80 (a clear blanks it; nothing is drawn there).
int OffScreenWrites();
int Column80Writes();
int ScrollCalls();

}  // namespace panelset::fake
