// Start-up, the main sequence of one run, and the orderly end.
#pragma once

namespace panelset {

void StartUp();
// The node list's watch, set by the host's command line: PANELSET.COM
// never refers to the watch, so its link leaves it out.
extern void (*WatchNodeList)();
// The host's own runs beyond an update and the list (--where), set by the
// host's command line; it returns when the request asks for none of them.
// PANELSET.COM's link leaves them out as well.
extern void (*RunOwnSequence)();
// Steps that every run which reads NODEINFO.DAT takes.
void RejectOldVersion();
void FormNodeInfoPath();
void CloseNodeInfo();
void RunMainSequence();
// Closes what is still open, restores the screen and ends the process.
[[noreturn]] void Terminate();

}  // namespace panelset
