// The command line and the "@" response file, turned into State.Request.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset {

// The value of a value switch found at 1-based `position` of CommandText.
void OptionValue(uint16_t position, std::string_view& value);

// The DOS-style command line, or on a host the host's own one.
void ParseCommandLine();

// The host's own command line, in force once RunPanelsetOnHost set it:
// true when it read the request (the first argument begins with "-"),
// false when the DOS-style line is to be read.  Reached through this
// pointer alone, so that PANELSET.COM, which never sets it, links none of
// it.
extern bool (*ReadHostCommandLine)();

}  // namespace panelset
