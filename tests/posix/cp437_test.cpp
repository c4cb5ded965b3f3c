#include "platform/posix/cp437.h"

#include <gtest/gtest.h>

namespace panelset::posix {
namespace {

TEST(Cp437, Utf8ToCodePage) {
    struct Case {
        const char* utf8;
        std::string cp437;
    };
    const Case cases[] = {
        {"/U=John Smith", "/U=John Smith"},
        {"M\xC3\xBCller", "M\x81ller"},            // ü
        {"\xC3\x89t\xC3\xA9", "\x90t\x82"},        // É é
        {"\xE2\x95\x94\xE2\x95\x90", "\xC9\xCD"},  // ╔═
        {"\xC2\xA0", "\xFF"},                      // no-break space
        {"\xCE\xB1\xCE\xB2", "\xE0?"},             // α has a form, β does not
        {"\xE2\x82\xAC", "?"},                     // €
        {"\xF0\x9F\x98\x80!", "?!"},               // an emoji is one character
        {"\xE2\x99\xAA", "?"},                     // ♪ is the glyph of CR: never mapped back
        {"a\xFF"
         "b",
         "a?b"},          // a byte that never starts UTF-8
        {"a\xC3", "a?"},  // cut short at the end
        {"\xE2\x82"
         "A",
         "?A"},                        // cut short before ASCII
        {"\xC0\xAF", "??"},            // overlong "/"
        {"\xED\xA0\x80", "???"},       // a surrogate
        {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437, BoxCharactersShowAsUnicode) {
    struct Case {
        uint8_t byte;
        char32_t unicode;
    };
    const Case cases[] = {
        {201, U'\u2554'}, {187, U'\u2557'}, {200, U'\u255A'}, {188, U'\u255D'}, {205, U'\u2550'}, {186, U'\u2551'},
        {204, U'\u2560'}, {185, U'\u2563'}, {179, U'\u2502'}, {196, U'\u2500'}, {219, U'\u2588'}, {176, U'\u2591'},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
}

TEST(Cp437, EveryHighByteComesBackThroughUtf8) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << byte;
    }
}

TEST(Cp437, ScreenGlyphsOfTheControlRange) {
    EXPECT_EQ(Cp437ToUnicode(0), U' ');
    EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');
    EXPECT_EQ(Cp437ToUnicode(0x1F), U'\u25BC');
    EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
    EXPECT_EQ(Cp437ToUnicode('A'), U'A');
}

TEST(Cp437, NamesKeepTheirLowBytes) { EXPECT_EQ(Cp437NameToUtf8("A\x01\x82"), "A\x01\xC3\xA9"); }

}  // namespace
}  // namespace panelset::posix
