// How the watch waits, in the words --where and the watch's first line use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace panelset::native {

// The watch's look when no notice of a write can be had: once a second
// unless --interval says otherwise.
constexpr uint32_t DefaultIntervalHundredths = 100;

// "a look every 1.5 s (why)": the interval in seconds, with no more
// decimals than it needs.
std::string LookEveryInterval(uint32_t hundredths, std::string_view why);

}  // namespace panelset::native
