// --where on Linux: where each file of a run is, and where its name came
// from, one line each on standard output.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset::posix {

// The TellWhere entry of the table.
uint16_t TellWhere(uint8_t item, std::string_view dosName, bool alongPath);

}  // namespace panelset::posix
