// The character set the host's reader takes text in, and code page 437
// written in it.  A terminal or a file read under a locale that is not
// UTF-8 cannot show the box characters as UTF-8: it gets the characters
// its set has, and ASCII stand-ins for the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace panelset::native {

enum class Charset { Utf8, Latin1, Ascii };

// The set of the locale that a C program would run in, told from the
// locale variables alone (no locale files are read): the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty names the locale; "C",
// "POSIX" or none at all is ASCII, a codeset part "UTF-8" (or "utf8") is
// UTF-8, "ISO-8859-1" (or "latin1") is Latin-1, anything else ASCII.
Charset CharsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang);

// Appends what the PC shows for a code page 437 byte, in `charset`.  Where
// the set lacks the character: "+" for a corner or junction, "=" and "-"
// for double and single horizontal lines, "|" for vertical ones and "?"
// for anything else.  Only printable characters come out, so a byte never
// turns into a control code on the reader's side.
void AppendCp437In(std::string& out, uint8_t byte, Charset charset);

// Host text (a path as the host spells it, taken as UTF-8) in `charset`:
// under UTF-8 as it is; otherwise a character the set has as its byte and
// "?" for the rest, a malformed byte included.  Outside UTF-8 no byte from
// 128 to 159 comes out, which a terminal could take for a control code.
std::string HostTextIn(std::string_view utf8, Charset charset);

// The UTF-8 form of a character of Unicode's basic plane.
void AppendUtf8(std::string& out, char32_t character);

// Upper case as DOS keeps names: a to z only.
std::string UpperCaseAscii(std::string text);

}  // namespace panelset::native
