#include "state/text.h"

#include "state/failure.h"

namespace panelset {

// A view into this same text works too, since bytes are copied from the front and never overwrite
// one still to be read.
void Text::Assign(std::string_view value) {
    Length = 0;
    Append(value);
}

// What fits is kept, as byte by byte; past that the failure is raised once,
// since a disarmed trap (the only case it returns) ignores each one alike.
void Text::Append(std::string_view value) {
    const uint16_t room = static_cast<uint16_t>(TextCapacity - Length);
    const uint16_t taken = value.size() < room ? static_cast<uint16_t>(value.size()) : room;
    for (uint16_t i = 0; i < taken; ++i) Bytes[Length + i] = static_cast<uint8_t>(value[i]);
    Length = static_cast<uint16_t>(Length + taken);
    if (taken < value.size()) RaiseFailure(FailureOutOfTextSpace);
}

void Text::AppendByte(uint8_t byte) {
    if (Length >= TextCapacity) {
        RaiseFailure(FailureOutOfTextSpace);
        return;  // only reached once the trap is disarmed: the text stays full
    }
    Bytes[Length++] = byte;
}

uint8_t DecimalDigits(uint32_t value, char (&digits)[10]) {
    char reversed[10];
    uint8_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (uint8_t i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
    return count;
}

void Text::AppendDecimal(uint32_t value) {
    char digits[10];
    uint8_t count = DecimalDigits(value, digits);
    for (uint8_t i = 0; i < count; ++i) AppendByte(static_cast<uint8_t>(digits[i]));
}

void Text::AppendNumber(int32_t value) {
    // Work in unsigned so that the most negative value has a magnitude too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    AppendByte(value < 0 ? '-' : ' ');
    AppendDecimal(magnitude);
}

void MakeZName(std::string_view name, ZName& out) {
    if (name.size() > TextCapacity) RaiseFailure(FailureOutOfTextSpace);
    uint16_t length = name.size() < TextCapacity ? static_cast<uint16_t>(name.size()) : TextCapacity;
    for (uint16_t i = 0; i < length; ++i) out.Bytes[i] = name[i];
    // Bytes has one place more than TextCapacity, so the NUL fits even at index 255.
    out.Bytes[length] = '\0';
    out.Length = length;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view TrimBlanks(std::string_view value) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    return value;
}

uint16_t FindPosition(std::string_view haystack, std::string_view needle) {
    size_t at = haystack.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<uint16_t>(at + 1);
}

}  // namespace panelset
