// Fixed-capacity byte strings in code page 437.  Every text in PANELSET has
// the same capacity; a text that would grow past it is the trapped failure
// "out of text space" (14).
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset {

constexpr uint16_t TextCapacity = 255;

struct Text {
    uint16_t Length;
    uint8_t Bytes[TextCapacity];

    std::string_view View() const { return {reinterpret_cast<const char*>(Bytes), Length}; }
    bool Empty() const { return Length == 0; }
    void Clear() { Length = 0; }
    void Assign(std::string_view value);
    void Append(std::string_view value);
    void AppendByte(uint8_t byte);
    // Decimal, with a leading blank when not negative: " 258", "-1".
    void AppendNumber(int32_t value);
    // Decimal and nothing else: "258".
    void AppendDecimal(uint32_t value);
    void Truncate(uint16_t length) {
        if (length < Length) Length = length;
    }
};

// The decimal digits of `value`, the most significant first; returns their
// count, 1 to 10.  The one place a number becomes digits.
uint8_t DecimalDigits(uint32_t value, char (&digits)[10]);

// A file name handed to the DOS services: the name's bytes and one NUL.
// Every text fits.  A longer name is out of text space like a text that
// grows past its capacity, never quietly cut to another file's name while
// the failure trap is armed; once Terminate has disarmed it, the name is cut.
struct ZName {
    uint16_t Length;  // without the NUL
    char Bytes[TextCapacity + 1];

    // The name with its NUL, as the DOS services take it.
    std::string_view View() const { return {Bytes, Length + 1u}; }
};
void MakeZName(std::string_view name, ZName& out);

// Slices that never throw: the core has no exceptions.
inline std::string_view Tail(std::string_view value, size_t from) {
    return from < value.size() ? std::string_view(value.data() + from, value.size() - from) : std::string_view();
}
inline std::string_view Head(std::string_view value, size_t count) {
    return std::string_view(value.data(), count < value.size() ? count : value.size());
}

// Helpers over views that the parsers share.
char UpperAscii(char c);
std::string_view TrimBlanks(std::string_view value);  // character 32 only
// 1-based position of `needle` in `haystack`, 0 when absent.
uint16_t FindPosition(std::string_view haystack, std::string_view needle);

}  // namespace panelset
