#include "platform/posix/cp437.h"

#include <array>

namespace panelset::posix {
namespace {

constexpr std::array<char16_t, 32> LowGlyphs = {
    u' ',    u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};

constexpr std::array<char16_t, 128> HighGlyphs = {
    // 0x80
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    // 0x90
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    // 0xA0
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    // 0xB0
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    // 0xC0
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    // 0xD0
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    // 0xE0
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    // 0xF0
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char UnicodeToCp437(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    for (size_t i = 0; i < HighGlyphs.size(); ++i)
        if (HighGlyphs[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Decodes one character at `at`.  A malformed sequence yields U+FFFD and
// consumes its longest valid-looking prefix, so that one bad character gives
// one "?" and the bytes after it are decoded afresh.
char32_t DecodeOne(std::string_view s, size_t& at) {
    const uint8_t lead = static_cast<uint8_t>(s[at++]);
    if (lead < 0x80) return lead;
    int extra;
    char32_t c;
    char32_t lowest;
    if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; c = lead & 0x1F; lowest = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; c = lead & 0x0F; lowest = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; c = lead & 0x07; lowest = 0x10000; }
    else return 0xFFFD;
    for (int i = 0; i < extra; ++i) {
        if (at >= s.size() || !IsContinuation(static_cast<uint8_t>(s[at]))) return 0xFFFD;
        const char32_t next = (c << 6) | (static_cast<uint8_t>(s[at]) & 0x3F);
        // Reject overlong forms, surrogates and values past U+10FFFF as soon as
        // the second byte shows them, leaving the rest to be read afresh.
        if (i == 0) {
            const char32_t smallest = lowest >> (6 * (extra - 1));
            if (next < smallest) return 0xFFFD;
            if (extra == 2 && next >= (0xD800 >> 6) && next <= (0xDFFF >> 6)) return 0xFFFD;
            if (extra == 3 && next > (0x10FFFF >> 12)) return 0xFFFD;
        }
        c = next;
        ++at;
    }
    return c;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) {
    if (byte < 0x20) return LowGlyphs[byte];
    if (byte == 0x7F) return U'\u2302';
    if (byte < 0x80) return byte;
    return HighGlyphs[byte - 0x80];
}

void AppendCp437AsUtf8(std::string& out, uint8_t byte) { AppendUtf8(out, Cp437ToUnicode(byte)); }

std::string Cp437ToUtf8(std::string_view cp437) {
    std::string out;
    for (char c : cp437) AppendCp437AsUtf8(out, static_cast<uint8_t>(c));
    return out;
}

std::string Cp437NameToUtf8(std::string_view cp437) {
    std::string out;
    for (char c : cp437) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) out += c;
        else AppendCp437AsUtf8(out, byte);
    }
    return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
    std::string out;
    size_t at = 0;
    while (at < utf8.size()) out += UnicodeToCp437(DecodeOne(utf8, at));
    return out;
}

std::string UpperCaseAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace panelset::posix
