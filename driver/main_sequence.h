// Start-up, the main sequence of one run, and the orderly end.
#pragma once

namespace panelset {

void StartUp();
// The node list's watch, set by the host's command line: PANELSET.COM
// never refers to the watch, so its link leaves it out.
extern void (*WatchNodeList)();
void RunMainSequence();
// Closes what is still open, restores the screen and ends the process.
[[noreturn]] void Terminate();

}  // namespace panelset
