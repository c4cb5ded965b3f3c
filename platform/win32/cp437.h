// Code page 437, the character set of DOS names and of the PC text screen,
// against the UTF-16 of the Windows wide API.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace panelset::win32 {

// The character that the PC screen shows for a byte: the control range
// gives its glyphs, 0 shows blank.
char16_t Cp437Glyph(uint8_t byte);

// A DOS name in UTF-16.  Bytes below 0x80 stay as they are (a name has no
// glyphs); the upper half goes through the code page.
std::wstring Cp437NameToWide(std::string_view cp437);

// UTF-16 to code page 437.  A character that the code page lacks (a
// surrogate pair counts as one) becomes "?"; control characters stay as
// they are, so that the caller can see a CR or a NUL.
std::string WideToCp437(std::wstring_view wide);

// True when every character of `wide` has a code page 437 byte.
bool FitsCp437(std::wstring_view wide);

void AppendUtf8(std::string& out, char32_t character);

// Upper case as DOS keeps names: a to z only.
std::string UpperCaseAscii(std::string text);

}  // namespace panelset::win32
