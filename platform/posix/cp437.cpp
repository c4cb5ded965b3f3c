#include "platform/posix/cp437.h"

#include <cstdlib>

#include "platform/native/charset.h"
#include "state/code_page_437.h"

namespace panelset::posix {
namespace {

char UnicodeToCp437(char32_t c) {
    int byte = Cp437ByteOf(c);
    return byte < 0 ? '?' : static_cast<char>(byte);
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
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        lowest = 0x10000;
    } else return 0xFFFD;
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

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    return true;
}

char32_t Cp437ToUnicode(uint8_t byte) { return Cp437Glyph(byte); }

void AppendCp437AsUtf8(std::string& out, uint8_t byte) { native::AppendUtf8(out, Cp437ToUnicode(byte)); }

std::string Cp437ToUtf8(std::string_view cp437) {
    std::string out;
    for (char c : cp437) AppendCp437AsUtf8(out, static_cast<uint8_t>(c));
    return out;
}

std::string Cp437NameToUtf8(std::string_view cp437) {
    if (IsAscii(cp437)) return std::string(cp437);
    std::string out;
    for (char c : cp437) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) out += c;
        else AppendCp437AsUtf8(out, byte);
    }
    return out;
}

native::Charset LocaleCharset() {
    // A run keeps the locale it starts in, and each look goes through the
    // whole environment three times: asked once.
    static const native::Charset charset = native::CharsetOfLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                                                   std::getenv("LANG"));
    return charset;
}

std::string LocaleTextToCp437(std::string_view text, native::Charset charset, std::vector<bool>* replacedAt) {
    if (IsAscii(text)) {
        if (replacedAt) replacedAt->assign(text.size(), false);
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());  // a character never takes more bytes in code page 437
    if (replacedAt) replacedAt->reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const char32_t c = charset == native::Charset::Latin1 ? static_cast<uint8_t>(text[at++]) : DecodeOne(text, at);
        const char byte = UnicodeToCp437(c);
        if (replacedAt) replacedAt->push_back(byte == '?' && c != U'?');
        out += byte;
    }
    return out;
}

std::string Utf8ToCp437(std::string_view utf8, size_t* replaced) {
    if (IsAscii(utf8)) {
        if (replaced) *replaced = 0;
        return std::string(utf8);
    }
    std::string out;
    size_t at = 0;
    size_t lost = 0;
    while (at < utf8.size()) {
        const char32_t c = DecodeOne(utf8, at);
        const char byte = UnicodeToCp437(c);
        if (byte == '?' && c != U'?') ++lost;
        out += byte;
    }
    if (replaced) *replaced = lost;
    return out;
}

}  // namespace panelset::posix
