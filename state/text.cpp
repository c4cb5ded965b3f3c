/*
 * Builds the bounded texts and searches views of them. Growth goes through AppendByte, the one
 * place that checks capacity, so longer operations need no check of their own. After a failure
 * that returns, they run on and the excess bytes are dropped.
 */
#include "state/text.h"

#include "state/failure.h"

namespace panelset {

// A view into this same text works too, since bytes are copied from the front and never overwrite
// one still to be read.
void Text::Assign(std::string_view value) {
    Length = 0;
    Append(value);
}

void Text::Append(std::string_view value) {
    for (char c : value) AppendByte(static_cast<uint8_t>(c));
}

void Text::AppendByte(uint8_t byte) {
    if (Length >= TextCapacity) {
        RaiseFailure(FailureOutOfTextSpace);
        return;  // only reached once the trap is disarmed: the text stays full
    }
    Bytes[Length++] = byte;
}

void Text::AppendNumber(int32_t value) {
    char digits[12];
    int count = 0;
    // Work in unsigned so that the most negative value has a magnitude too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Digits come out lowest first, 258 as 8, 5, 2, and are appended backwards. Testing at the end
    // gives 0 its digit.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    AppendByte(value < 0 ? '-' : ' ');
    while (count > 0) AppendByte(static_cast<uint8_t>(digits[--count]));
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
