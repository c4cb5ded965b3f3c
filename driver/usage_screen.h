// The usage screen that answers an empty or unusable command line.
#pragma once

namespace panelset {

// Draws the usage screen and ends the process with State.ExitCode.
[[noreturn]] void ShowUsage();

}  // namespace panelset
