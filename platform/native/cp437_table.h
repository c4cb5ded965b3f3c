// Code page 437, the character set of the PC text screen and of DOS names,
// shared by the host backends: what the PC shows for each byte, and the way
// back for the characters that have a byte.
#pragma once

#include <cstdint>
#include <string>

namespace panelset::native {

// The character that the PC shows for a byte: the control range 0x01-0x1F
// and 0x7F give their screen glyphs, 0 shows blank.
char16_t Cp437Glyph(uint8_t byte);

// The byte of a character: ASCII as it is, 0x80-0xFF through the table;
// -1 when the code page has no such character.  The glyphs of the control
// range are not mapped back: they would smuggle a carriage return or an
// escape into DOS text.
int Cp437ByteOf(char32_t character);

void AppendUtf8(std::string& out, char32_t character);

// Upper case as DOS keeps names: a to z only.
std::string UpperCaseAscii(std::string text);

}  // namespace panelset::native
