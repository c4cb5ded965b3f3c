// Stands in for the core around the Win32 backend's Ctrl-C handling: says
// "ready", then works for a while (inside a record update, or not), leaves
// a marker file when the work is done, and ends with code 0.
//   control_probe inside|outside MARKER
#include <windows.h>

#include "platform/win32/backend.h"

int wmain(int argc, wchar_t** argv) {
    using namespace panelset::win32;
    if (argc != 3) return 2;
    const bool inside = lstrcmpW(argv[1], L"inside") == 0;
    OpenScreen();
    InstallControlHandler();
    if (inside) BeginRecordUpdate();
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ready\r\n", 7, &written, nullptr);
    Sleep(1500);
    HANDLE marker = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(marker);
    if (inside) EndRecordUpdate();
    EndProcess(0);
}
