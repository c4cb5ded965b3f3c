// The command line and the "@" response file, turned into State.Request.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset {

// The value of a value switch found at 1-based `position` of CommandText.
void OptionValue(uint16_t position, std::string_view& value);

// The DOS-style command line, or on a host the host's own one.
void ParseCommandLine();

// The host's own command line: the host has one (GetArgument) and its
// first argument begins with "-".
bool HostCommandLineGiven();
void ParseHostCommandLine();
// On a host, a DOS-style line that also names an option of the host's own
// line is refused: the option would be taken as text.
void RefuseOptionsAmongSwitches();

}  // namespace panelset
