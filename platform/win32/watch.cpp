// Waiting for NODEINFO.DAT to change, for the node list's watch: Windows'
// notice of a change in the file's folder, else a look each interval (on a
// network drive, whose notices need not tell of other machines' writes).
// Ctrl-C and Ctrl-Break end the watch at the wait, after the line in hand.
#include <string>

#include "platform/native/watch_method.h"
#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

using native::DefaultIntervalHundredths;

HANDLE Notices = INVALID_HANDLE_VALUE;
uint32_t IntervalHundredths = DefaultIntervalHundredths;
std::string Method;

void UseInterval(uint32_t hundredths, const char* why) {
    if (Notices != INVALID_HANDLE_VALUE) FindCloseChangeNotification(Notices);
    Notices = INVALID_HANDLE_VALUE;
    IntervalHundredths = hundredths;
    Method = native::LookEveryInterval(hundredths, why);
}

bool OnNetworkDrive(const std::wstring& folder) {
    if (folder.size() >= 2 && folder[0] == L'\\' && folder[1] == L'\\') return true;
    if (folder.size() < 2 || folder[1] != L':') return false;
    const std::wstring root = folder.substr(0, 2) + L"\\";
    return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

}  // namespace

std::string_view WatchFile(const char* nameZ, uint32_t intervalHundredths) {
    BeginWatch();
    const std::wstring name = Cp437NameToWide(nameZ);
    const size_t slash = name.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? L"." : name.substr(0, slash + 1);
    if (intervalHundredths != 0) UseInterval(intervalHundredths, "--interval");
    else if (OnNetworkDrive(folder)) UseInterval(DefaultIntervalHundredths, "a network drive");
    else if (Notices == INVALID_HANDLE_VALUE) {
        Notices = FindFirstChangeNotificationW(
            folder.c_str(), FALSE,
            FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_FILE_NAME);
        if (Notices == INVALID_HANDLE_VALUE) UseInterval(DefaultIntervalHundredths, "no change notice for the folder");
        else Method = "the change notice of the folder " + WideToCp437(folder);
    }
    return Method;
}

uint8_t AwaitChange() {
    const HANDLE stop = WatchStopEvent();
    if (Notices == INVALID_HANDLE_VALUE) {
        return WaitForSingleObject(stop, IntervalHundredths * 10) == WAIT_OBJECT_0 ? WatchStop : WatchLook;
    }
    const HANDLE both[] = {stop, Notices};
    const DWORD woken = WaitForMultipleObjects(2, both, FALSE, INFINITE);
    if (woken != WAIT_OBJECT_0 + 1) return WatchStop;
    FindNextChangeNotification(Notices);
    return WatchLook;
}

}  // namespace panelset::win32
