// Code page 437, the character set of every text PANELSET reads and writes:
// the host's files, the PC text screen and DOS names.  The one table of what
// the PC shows for each byte, for the core (the JSON list's escapes) and the
// host backends (the terminal, the console, the arguments) alike.
#pragma once

#include <cstdint>

namespace panelset {

// The character that the PC shows for a byte: the control range 0x01-0x1F
// and 0x7F give their screen glyphs, 0 shows blank.  Every one lies in
// Unicode's basic plane.
char16_t Cp437Glyph(uint8_t byte);

// The byte of a character: ASCII as it is, 0x80-0xFF through the table;
// -1 when the code page has no such character.  The glyphs of the control
// range are not mapped back: they would smuggle a carriage return or an
// escape into DOS text.
int Cp437ByteOf(char32_t character);

}  // namespace panelset
