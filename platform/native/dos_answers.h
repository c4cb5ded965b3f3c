// What the host programs answer alike to the DOS services that have no OS
// call behind them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace panelset::native {

// DOS 5.0: a host has every service of DOS 3 and later (sharing modes and
// byte-range locks) that the program asks for.
void GetDosVersion(uint8_t* major, uint8_t* minor);

// Writes one entry into a find area as DOS lays it out: the attribute
// byte, the time and date words, the size, and the 8.3 name (at most 12
// bytes, the rest of the area 0).
void FillFindArea(FindArea& area, uint8_t attributes, uint16_t time, uint16_t date, uint32_t size,
                  std::string_view dosName);

}  // namespace panelset::native
