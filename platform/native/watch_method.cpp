/*
 * Words the interval with whole-number arithmetic, so no rounding creeps in.
 */
#include "platform/native/watch_method.h"

namespace panelset::native {

std::string LookEveryInterval(uint32_t hundredths, std::string_view why) {
    std::string text = "a look every " + std::to_string(hundredths / 100);
    if (hundredths % 100 != 0) {
        text += '.';
        // The tenths digit is written even when zero: 105 gives 1.05, 150 gives 1.5.
        text += static_cast<char>('0' + hundredths % 100 / 10);
        if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
    }
    text += " s (";
    text += why;
    text += ')';
    return text;
}

}  // namespace panelset::native
