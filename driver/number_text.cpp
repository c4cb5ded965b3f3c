/*
 * Reads a number from text into exact decimal digits and converts these to integers with range
 * checks. TextToNumber fills a ParsedNumber whose value is 0.DIGITS times ten to the power
 * PointPosition; hexadecimal and octal input is brought into the same form. FloorToInt16 and
 * RoundToInt32 then split it into an integer part and a fraction, adjust the magnitude and leave
 * sign and range to Store. Parsing itself reports no error: AnyDigit tells a caller whether there
 * was a number, and the conversions return false, with the result untouched, when it does not fit.
 */
#include "driver/number_text.h"

#include "state/text.h"

namespace panelset {

namespace {

// Positions and exponents saturate here: far beyond the 10 digits of the
// widest field and the digits a text can hold, so a saturated value still
// overflows, or rounds to 0, exactly as its true value would.
constexpr int16_t ScaleLimit = 10000;

int16_t Saturated(int32_t value) {
    if (value > ScaleLimit) return ScaleLimit;
    if (value < -ScaleLimit) return -ScaleLimit;
    return static_cast<int16_t>(value);
}

bool IsSkippable(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits arrive from left to right. "1.25" keeps 1, 2, 5 with PointPosition 1; "0.05" keeps only 5
// with PointPosition -1, since leading zeros are not stored.
void PushDigit(ParsedNumber& number, uint8_t digit, bool beforePoint) {
    number.AnyDigit = true;
    if (number.DigitCount == 0 && digit == 0) {
        // a leading zero after the point shifts the scale
        if (!beforePoint) number.PointPosition = Saturated(number.PointPosition - 1);
        return;
    }
    // Once the array is full, a digit before the point still raises PointPosition below, so the
    // size of the number is not lost. After the point only the fact that something non-zero was
    // dropped matters, for rounding.
    if (number.DigitCount < ParsedNumber::DigitLimit) number.Digits[number.DigitCount++] = digit;
    else if (!beforePoint && digit != 0) number.DroppedNonZero = true;
    if (beforePoint) number.PointPosition = Saturated(number.PointPosition + 1);
}

void FromInteger(uint32_t magnitude, bool negative, ParsedNumber& number) {
    // Ten places hold the largest 32-bit value, 4294967295.
    char digits[10];
    uint8_t count = DecimalDigits(magnitude, digits);
    number.Negative = negative;
    for (uint8_t i = 0; i < count; ++i) PushDigit(number, static_cast<uint8_t>(digits[i] - '0'), true);
}

// &H and &O integers: up to 16 bits they are 16-bit signed values (&HFFFF is
// -1), up to 32 bits 32-bit signed ones; anything wider does not fit at all.
void ReadRadixInteger(std::string_view text, uint8_t radix, ParsedNumber& number) {
    uint32_t value = 0;
    bool tooWide = false;
    bool sawDigit = false;
    for (char c : text) {
        char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        // 99 is above both radices, so a character that is no digit ends the number. So does a
        // digit too large for the radix: &O18 reads as 1.
        int digit = IsDigit(upper) ? upper - '0' : (upper >= 'A' && upper <= 'F') ? upper - 'A' + 10 : 99;
        if (digit >= radix) break;
        sawDigit = true;
        // Tested before the multiplication, which could wrap. The flag stays set while the
        // remaining digits are read, so a wrapped value is never used.
        if (value > (0xFFFFFFFFu - static_cast<uint32_t>(digit)) / radix) tooWide = true;
        value = value * radix + static_cast<uint32_t>(digit);
    }
    if (tooWide) {
        // Far beyond any field: scale it so the range check reports overflow.
        FromInteger(1, false, number);
        // IntegerPart refuses positions above 10, so both conversions return false for this
        // number.
        number.PointPosition = 20;
        return;
    }
    if (value <= 0xFFFF) {
        // In two's complement &H8000 becomes magnitude 32768 with a minus sign, while &H12345 is
        // wider than 16 bits and stays 74565.
        bool negative = value >= 0x8000;
        FromInteger(negative ? 0x10000u - value : value, negative, number);
    } else {
        bool negative = value >= 0x80000000u;
        FromInteger(negative ? 0u - value : value, negative, number);
    }
    // Set last, because FromInteger sets the flag as well: a bare &H has the value 0 but no digit.
    number.AnyDigit = sawDigit;
}

void ReadExponent(std::string_view text, size_t& at, int16_t& exponent) {
    bool negative = false;
    bool signAllowed = true;
    int32_t value = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (IsSkippable(c)) continue;
        if (signAllowed && (c == '+' || c == '-')) {
            negative = c == '-';
            signAllowed = false;
            continue;
        }
        if (!IsDigit(c)) break;
        signAllowed = false;
        // The value is at most 10000 before this step, so the product cannot overflow however many
        // digits follow.
        value = Saturated(value * 10 + (c - '0'));
    }
    exponent = static_cast<int16_t>(negative ? -value : value);
}

void ReadDecimal(std::string_view text, ParsedNumber& number) {
    bool signAllowed = true;
    bool beforePoint = true;
    size_t at = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (IsSkippable(c)) continue;
        // A sign counts only before the first digit or point; in "12-3" the minus ends the number
        // at 12.
        if (signAllowed && (c == '+' || c == '-')) {
            number.Negative = c == '-';
            signAllowed = false;
        } else if (IsDigit(c)) {
            signAllowed = false;
            PushDigit(number, static_cast<uint8_t>(c - '0'), beforePoint);
        } else if (c == '.' && beforePoint) {
            signAllowed = false;
            beforePoint = false;
        } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++at;
            int16_t exponent = 0;
            ReadExponent(text, at, exponent);
            // The exponent just moves the point: "1.5E2" has digits 1, 5 and position 1 + 2 = 3,
            // which is 150. Zero has no digits to move.
            if (number.DigitCount > 0) number.PointPosition = Saturated(int32_t{number.PointPosition} + exponent);
            break;
        } else {
            break;
        }
    }
    if (number.DigitCount == 0) number.PointPosition = 0;
}

// Integer part magnitude, or false when it exceeds `limit`.
bool IntegerPart(const ParsedNumber& number, uint32_t limit, uint32_t& magnitude) {
    magnitude = 0;
    if (number.PointPosition > 10) return false;  // at least 10^10
    for (int16_t i = 0; i < number.PointPosition; ++i) {
        // Places beyond the kept digits count as zeros: "5E3" has the one digit 5 at position 4
        // and gives 5000.
        uint32_t digit = i < number.DigitCount ? number.Digits[i] : 0;
        // Ten digits can still exceed 32 bits, as 9999999999 does.
        if (magnitude > (0xFFFFFFFFu - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    return magnitude <= limit;
}

// The fraction compared with one half: -1 below, 0 exactly, 1 above.
// `nonZero` tells whether there is any fraction at all.
int CompareFractionWithHalf(const ParsedNumber& number, bool& nonZero) {
    if (number.PointPosition < 0) {  // the first fractional digit is an implied zero
        nonZero = number.DigitCount > 0;
        return -1;
    }
    bool restNonZero = number.DroppedNonZero;
    // Starts after the first fractional digit, which is judged separately. For 2.5 nothing remains
    // and the result is 0, an exact half; for 2.51 the 1 makes it more than half.
    for (int16_t i = static_cast<int16_t>(number.PointPosition + 1); i < number.DigitCount; ++i)
        if (number.Digits[i] != 0) restNonZero = true;
    uint8_t leading = number.PointPosition < number.DigitCount ? number.Digits[number.PointPosition] : 0;
    nonZero = leading != 0 || restNonZero;
    if (leading != 5) return leading > 5 ? 1 : -1;
    return restNonZero ? 1 : 0;
}

bool Store(bool negative, uint32_t magnitude, int32_t minimum, int32_t maximum, int32_t& result) {
    // Negating as unsigned gives the negative side its one extra value: a minimum of -32768 allows
    // magnitude 32768, where the positive side stops at 32767.
    uint32_t limit = negative ? 0u - static_cast<uint32_t>(minimum) : static_cast<uint32_t>(maximum);
    if (magnitude > limit) return false;
    result = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
    return true;
}

}  // namespace

void TextToNumber(std::string_view text, ParsedNumber& number) {
    number = ParsedNumber{};
    while (!text.empty() && IsSkippable(text.front())) text.remove_prefix(1);
    // The prefix has to stand together: "& H10" goes to ReadDecimal, which stops at the ampersand
    // with no digit read.
    if (text.size() >= 2 && text[0] == '&') {
        char kind = text[1];
        if (kind == 'H' || kind == 'h') return ReadRadixInteger(Tail(text, 2), 16, number);
        if (kind == 'O' || kind == 'o') return ReadRadixInteger(Tail(text, 2), 8, number);
    }
    ReadDecimal(text, number);
}

bool FloorToInt16(const ParsedNumber& number, int16_t& result) {
    uint32_t magnitude = 0;
    if (!IntegerPart(number, 0x7FFFFFFFu, magnitude)) return false;
    bool fractionNonZero = false;
    CompareFractionWithHalf(number, fractionNonZero);
    // Rounding down moves a negative number away from zero: -2.5 becomes -3, while 2.5 becomes 2.
    // The limit given to IntegerPart leaves room for this increment.
    if (number.Negative && fractionNonZero) ++magnitude;
    int32_t wide = 0;
    if (!Store(number.Negative, magnitude, -32768, 32767, wide)) return false;
    result = static_cast<int16_t>(wide);
    return true;
}

bool RoundToInt32(const ParsedNumber& number, int32_t& result) {
    uint32_t magnitude = 0;
    if (!IntegerPart(number, 0xFFFFFFFFu, magnitude)) return false;
    bool fractionNonZero = false;
    int half = CompareFractionWithHalf(number, fractionNonZero);
    // An exact half goes up only from an odd magnitude: 2.5 gives 2, 3.5 gives 4 and -2.5 gives
    // -2.
    if (half > 0 || (half == 0 && (magnitude & 1))) {
        // Without this test 4294967295.5 would wrap to 0 and be stored as a valid result.
        if (magnitude == 0xFFFFFFFFu) return false;
        ++magnitude;
    }
    return Store(number.Negative, magnitude, INT32_MIN, INT32_MAX, result);
}

}  // namespace panelset
