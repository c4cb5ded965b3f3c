// The time of day as one number, for the pause's ticks, the retry waits and
// the error log's time line.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace panelset {

constexpr uint32_t HundredthsPerDay = 24ul * 60 * 60 * 100;

inline uint32_t HundredthsOfDay(const ClockTime& time) {
    return ((time.Hour * 60u + time.Minute) * 60u + time.Second) * 100u + time.Hundredths;
}

inline uint32_t HundredthsNow() {
    ClockTime now;
    Platform->GetTime(&now);
    return HundredthsOfDay(now);
}

}  // namespace panelset
