// The two vocabularies of node state, indexed by code 0 to 6, and the usage
// screen that answers an unusable command line.
#pragma once

#include <cstdint>
#include <string_view>

namespace panelset {

void LoadNameTables();
// The name of an operation or status code; codes beyond the table read as
// "Unknown" so that a host's newer codes are shown, not misread.
std::string_view OperationName(int16_t code);
std::string_view StatusName(int16_t code);

// Draws the usage screen and ends the process with State.ExitCode.
[[noreturn]] void ShowUsage();

}  // namespace panelset
