// Code page 437, the character set of DOS names and of the PC text screen,
// against the UTF-16 of the Windows wide API.
#pragma once

#include "platform/native/charset.h"
#include "state/code_page_437.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panelset::win32 {

// A DOS name in UTF-16.  Bytes below 0x80 stay as they are (a name has no
// glyphs); the upper half goes through the code page.
std::wstring Cp437NameToWide(std::string_view cp437);

// UTF-16 to code page 437.  A character that the code page lacks (a
// surrogate pair counts as one) becomes "?"; control characters stay as
// they are, so that the caller can see a CR or a NUL.
// `replaced`, when given, gets the number of characters stored as "?".
std::string WideToCp437(std::wstring_view wide, size_t* replaced = nullptr, std::vector<bool>* replacedAt = nullptr);

// True when every character of `wide` has a code page 437 byte.
bool FitsCp437(std::wstring_view wide);

using native::AppendUtf8;
using native::UpperCaseAscii;  // as DOS keeps names: a to z only

}  // namespace panelset::win32
