#include "platform/platform.h"
#include "platform/win32/backend.h"
#include "platform/win32/table.h"

int main() {
    // A drive without a disk must fail the call, as the program's own
    // device trap fails it under DOS, not stop the run with a message box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    panelset::win32::OpenScreen();
    panelset::win32::InstallControlHandler();
    panelset::Platform = &panelset::win32::Win32Platform;
    panelset::RunPanelsetOnHost();
    return 1;  // RunPanelset ends the process; reaching here is a fault
}
