/*
 * Settles on an output charset from locale settings and converts code page 437 bytes to text in
 * it. CharsetOfLocale yields the charset that AppendCp437In takes with each byte. Printable ASCII
 * passes unchanged, and a glyph the charset cannot hold becomes one ASCII character, so only UTF-8
 * output can grow.
 */
#include "platform/host/charset.h"

#include <string_view>

#include "platform/host/cp437_table.h"

namespace panelset::host {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The codeset part of language[_territory][.codeset][@modifier], lower
// case and without its dashes and underscores ("UTF-8" and "utf8" alike).
std::string CodesetOf(std::string_view locale) {
    const size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    std::string codeset;
    // Without an "@" the count is huge and substr stops at the end. In "de_DE.UTF-8@euro" the dot
    // is at 5 and "@" at 11, so 5 characters remain.
    for (char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1))
        if (c != '-' && c != '_') codeset += LowerAscii(c);
    return codeset;
}

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

char StandIn(char32_t glyph) {
    constexpr char32_t BoxFirst = 0x2500, BoxLast = 0x257F;
    if (glyph < BoxFirst || glyph > BoxLast) return '?';
    switch (glyph) {
        case 0x2500: return '-';            // single horizontal
        case 0x2550: return '=';            // double horizontal
        case 0x2502: case 0x2551: return '|';  // single and double vertical
        default: return '+';                // corners and junctions
    }
}

}  // namespace

Charset CharsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang) {
    // An empty value counts as unset. The first set one decides alone: "C" in lcAll gives Ascii
    // even if lang names UTF-8.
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
        // Latin-1 bytes equal their code points here, so the cast loses nothing.
        out += static_cast<char>(glyph);
    } else {
        out += StandIn(glyph);
    }
}

}  // namespace panelset::host
