// Entry of PANELSET.COM, called by the start-up code once the stack and
// .bss are ready.
#include "platform/msdos/dos_platform.h"

extern "C" [[noreturn]] void panelset_dos_main() {
    panelset::Platform = &panelset::DosPlatform;
    panelset::dos::IgnoreCtrlBreak();
    panelset::RunPanelset();
    // RunPanelset ends the process itself; this is never reached.
    panelset::dos::ExitProcess(1);
}
