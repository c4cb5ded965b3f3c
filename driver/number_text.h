// Numbers as the command line reads them: blanks anywhere inside a decimal
// number are ignored, "E" or "D" start an exponent, "&H" and "&O" give
// hexadecimal and octal integers, and the first character that cannot
// continue the number ends it.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset {

// A number as read from text: exact decimal digits, so that rounding and
// range checks need neither floating point nor wide division.
struct ParsedNumber {
    static constexpr uint8_t DigitLimit = 24;
    bool Negative;
    uint8_t DigitCount;     // significant digits kept, the first one not 0
    int16_t PointPosition;  // digits before the decimal point (may exceed DigitCount or be negative)
    bool DroppedNonZero;    // a non-zero digit beyond DigitLimit after the point
    bool AnyDigit;          // a digit was read at all, "0" included
    uint8_t Digits[DigitLimit];
};

void TextToNumber(std::string_view text, ParsedNumber& number);
// Conversions that store a number; false when it does not fit.
bool FloorToInt16(const ParsedNumber& number, int16_t& result);
bool RoundToInt32(const ParsedNumber& number, int32_t& result);  // halves to even

}  // namespace panelset
