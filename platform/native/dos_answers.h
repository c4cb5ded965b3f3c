// What the host programs answer alike to the DOS services that have no OS
// call behind them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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

// The GetArgument answer for an argument held in code page 437: its
// characters from `from` on, at most `capacity` of them copied, their count
// in `length`, and in `replaced` how many of the copied ones stand for a
// character that code page 437 lacks (one flag a character in `replacedAt`;
// empty when there is none).
void AnswerArgument(std::string_view text, const std::vector<bool>& replacedAt, uint32_t from, uint8_t* buffer,
                    uint16_t capacity, uint32_t* length, uint16_t* replaced);

}  // namespace panelset::native
