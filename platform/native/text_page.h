// The screen when it is not drawn live (standard output is a file, a pipe
// or a terminal that cannot show it): a page of 25 rows by 80 columns in
// memory, printed as text in the reader's character set, with the host's
// own line ends.  Only rows up to the last one holding something other
// than blanks are printed, each without its trailing blanks, so a run that
// drew nothing prints nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/native/charset.h"

namespace panelset::native {

constexpr int PageRows = 25;
constexpr int PageColumns = 80;

struct Page {
    std::array<std::array<uint8_t, PageColumns>, PageRows> Characters;
    std::array<std::array<uint8_t, PageColumns>, PageRows> Attributes;
};

void ClearPage(Page& page);
void PutPageCell(Page& page, int row, int column, uint8_t character, uint8_t attribute);
void ScrollPageUp(Page& page, int top, int bottom, uint8_t attribute);
std::string PageText(const Page& page, std::string_view lineEnd, Charset charset);

}  // namespace panelset::native
