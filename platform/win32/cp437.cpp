/*
 * Converts text between code page 437 and UTF-16 one character at a time, with Cp437ByteOf telling
 * for both WideToCp437 and FitsCp437 whether a character has a byte.
 */
#include "platform/win32/cp437.h"

#include "platform/native/charset.h"

namespace panelset::win32 {
namespace {

constexpr int NoByte = -1;

int Cp437ByteOf(char16_t character) { return panelset::Cp437ByteOf(character); }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::wstring Cp437NameToWide(std::string_view cp437) {
    std::wstring wide;
    wide.reserve(cp437.size());
    for (char c : cp437) {
        // char may be signed; without the cast, bytes from 0x80 up could be negative and pass as
        // below 0x80.
        const auto byte = static_cast<uint8_t>(c);
        wide += static_cast<wchar_t>(byte < 0x80 ? byte : Cp437Glyph(byte));
    }
    return wide;
}

std::string WideToCp437(std::wstring_view wide, size_t* replaced, std::vector<bool>* replacedAt) {
    std::string out;
    out.reserve(wide.size());
    size_t lost = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        const auto c = static_cast<char16_t>(wide[i]);
        // Skips the low half while c keeps the high one, so a pair yields a single "?" and is
        // counted once.
        if (IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(static_cast<char16_t>(wide[i + 1]))) ++i;
        const int byte = Cp437ByteOf(c);
        if (byte == NoByte) ++lost;
        // One entry per output byte, so both share an index; entries are appended to what the
        // vector holds.
        if (replacedAt) replacedAt->push_back(byte == NoByte);
        out += byte == NoByte ? '?' : static_cast<char>(byte);
    }
    if (replaced) *replaced = lost;
    return out;
}

bool FitsCp437(std::wstring_view wide) {
    for (wchar_t c : wide)
        if (Cp437ByteOf(static_cast<char16_t>(c)) == NoByte) return false;
    return true;
}

}  // namespace panelset::win32
