// Code page 437, the character set of the PC text screen and of DOS names,
// against the UTF-8 that the Linux host speaks.
#pragma once

#include "platform/native/charset.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panelset::posix {

// ASCII reads the same in code page 437, in UTF-8 and in Latin-1: most
// names and arguments are ASCII and are taken whole.
bool IsAscii(std::string_view text);

// The Unicode character that the PC shows for a code page 437 byte.  The
// control range 0x01-0x1F and 0x7F give their screen glyphs; 0 shows blank.
char32_t Cp437ToUnicode(uint8_t byte);

// Appends the UTF-8 form of one code page 437 byte.
void AppendCp437AsUtf8(std::string& out, uint8_t byte);
std::string Cp437ToUtf8(std::string_view cp437);

// A DOS name's bytes in the host's UTF-8.  Unlike screen text, the bytes below
// 0x80 stay as they are.
std::string Cp437NameToUtf8(std::string_view cp437);

// UTF-8 to code page 437.  A character that the code page cannot show, or a
// malformed sequence, becomes "?".  Only printable characters are mapped back
// (ASCII as it is, 0x80-0xFF by the table): a glyph of the control range would
// smuggle a carriage return or an escape into DOS text.
// `replaced`, when given, gets the number of characters stored as "?".
std::string Utf8ToCp437(std::string_view utf8, size_t* replaced = nullptr);

// The character set of the locale the program runs in, from LC_ALL,
// LC_CTYPE and LANG as a C program would take it, read once a run.
native::Charset LocaleCharset();

// Text as the locale hands it over (an argument) to code page 437: Latin-1
// in a Latin-1 locale, else UTF-8, which the C locale's ASCII is part of.
// `replacedAt`, when given, gets for each character out whether it is a
// "?" that stands for a character code page 437 lacks.
std::string LocaleTextToCp437(std::string_view text, native::Charset charset, std::vector<bool>* replacedAt = nullptr);

using native::UpperCaseAscii;  // as DOS keeps names: a to z only

}  // namespace panelset::posix
