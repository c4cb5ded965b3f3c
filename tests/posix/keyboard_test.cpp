#include "platform/posix/keyboard.h"

#include <string>

#include <gtest/gtest.h>

namespace panelset::posix {
namespace {

TEST(Keyboard, OneKeyPerSequence) {
    struct Case {
        std::string bytes;
        size_t length;
    };
    const Case cases[] = {
        {"a", 1},
        {"ab", 1},
        {"\r", 1},
        {"\x1b", 1},    // Escape itself
        {"\x1b[A", 3},  // cursor up
        {"\x1b[Ax", 3},
        {"\x1b[15~", 5},  // F5
        {"\x1bOP", 3},    // F1
        {"\x1b[1;5", 6},  // unfinished: wait for the rest
        {"\x1bx", 1},     // Alt+x shows as Escape, then x
        {"\xC3\xBC", 2},  // ü
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xFF", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyLength(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.length);
}

}  // namespace
}  // namespace panelset::posix
