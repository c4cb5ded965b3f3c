#include "platform/native/charset.h"

#include <string_view>

#include "state/code_page_437.h"

namespace panelset::native {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The codeset part of language[_territory][.codeset][@modifier], lower
// case and without its dashes and underscores ("UTF-8" and "utf8" alike).
std::string CodesetOf(std::string_view locale) {
    const size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    std::string codeset;
    // Without an "@" the count comes from npos and is huge, and substr stops at the end of the
    // text. "de_DE.ISO-8859-1@euro" has its dot at 5 and its "@" at 16, so 10 characters are taken
    // and give "iso88591".
    for (char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1))
        if (c != '-' && c != '_') codeset += LowerAscii(c);
    return codeset;
}

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

char StandIn(char32_t glyph) {
    constexpr char32_t BoxFirst = 0x2500, BoxLast = 0x257F;
    if (glyph < BoxFirst || glyph > BoxLast) return '?';
    switch (glyph) {
    case 0x2500: return '-';  // single horizontal
    case 0x2550: return '=';  // double horizontal
    case 0x2502:
    case 0x2551: return '|';  // single and double vertical
    default: return '+';      // corners and junctions
    }
}

// The character at `at` in UTF-8, moving past it; 0xFFFD for a byte that
// starts no well-formed character, which is passed over alone.
char32_t NextCharacter(std::string_view text, size_t& at) {
    // Needs `at` inside the text. Stepping past the lead byte before any test makes the loop in
    // HostTextIn advance even on malformed input.
    const uint8_t lead = static_cast<uint8_t>(text[at++]);
    if (lead < 0x80) return lead;
    const int extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                      : lead >= 0xE0 && lead <= 0xEF ? 2
                      : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                     : 0;
    if (extra == 0 || at + extra > text.size()) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 further
    // bytes. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    char32_t c = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        const uint8_t next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        c = c << 6 | (next & 0x3F);
    }
    // The smallest value that needs each length, by number of further bytes. It refuses overlong
    // forms: E0 80 80 decodes to 0, below 0x800.
    constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < Smallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0xFFFD;
    at += extra;
    return c;
}

}  // namespace

Charset CharsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang) {
    // The first variable that is set decides alone: LC_ALL "C" gives ASCII even when LANG names
    // UTF-8.
    const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcCtype) ? lcCtype : lang;
    if (!IsSet(locale)) return Charset::Ascii;
    const std::string codeset = CodesetOf(locale);
    if (codeset == "utf8") return Charset::Utf8;
    if (codeset == "iso88591" || codeset == "latin1") return Charset::Latin1;
    return Charset::Ascii;
}

void AppendCp437In(std::string& out, uint8_t byte, Charset charset) {
    const char32_t glyph = Cp437Glyph(byte);
    if (glyph >= 0x20 && glyph < 0x7F) {
        out += static_cast<char>(glyph);
    } else if (charset == Charset::Utf8) {
        AppendUtf8(out, glyph);
    } else if (charset == Charset::Latin1 && glyph >= 0xA0 && glyph <= 0xFF) {
        out += static_cast<char>(glyph);
    } else {
        out += StandIn(glyph);
    }
}

std::string HostTextIn(std::string_view utf8, Charset charset) {
    if (charset == Charset::Utf8) return std::string(utf8);
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        const char32_t c = NextCharacter(utf8, at);
        if (c < 0x80) out += static_cast<char>(c);
        else if (charset == Charset::Latin1 && c >= 0xA0 && c <= 0xFF) out += static_cast<char>(c);
        else out += '?';
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes reach only to 0xFFFF, so `c` must not be larger. 0x2500 becomes E2 94 80.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string UpperCaseAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace panelset::native
