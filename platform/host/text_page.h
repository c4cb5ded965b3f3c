// The screen when nobody watches it live (standard output is a file or a
// pipe): a page of 25 rows by 80 columns in memory, printed as UTF-8 text
// when the program ends, with the host's own line ends.  Only rows up to the last one holding something
// other than blanks are printed, each without its trailing blanks, so a run
// that drew nothing prints nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace panelset::host {

constexpr int PageRows = 25;
constexpr int PageColumns = 80;

struct Page {
    std::array<std::array<uint8_t, PageColumns>, PageRows> Characters;
    std::array<std::array<uint8_t, PageColumns>, PageRows> Attributes;
};

void ClearPage(Page& page);
void PutPageCell(Page& page, int row, int column, uint8_t character, uint8_t attribute);
void ScrollPageUp(Page& page, int top, int bottom, uint8_t attribute);
std::string PageText(const Page& page, std::string_view lineEnd);

}  // namespace panelset::host
