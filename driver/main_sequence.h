// Start-up, the main sequence of one run, and the orderly end.
#pragma once

namespace panelset {

void StartUp();
void RunMainSequence();
// Closes what is still open, restores the screen and ends the process.
[[noreturn]] void Terminate();

}  // namespace panelset
