// A host node holding a record: opens a file for shared read/write, locks
// a byte range, says so by creating a marker file, keeps the lock for a
// while and lets go.  The lock is exclusive unless a sixth word "shared"
// asks for a reader's lock.  A HOLD_MS of -1 keeps the lock until the
// marker is removed, so that a test lets go exactly when it wants.
//   locker FILE OFFSET LENGTH HOLD_MS MARKER [shared]
#include <cstdlib>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 6 && argc != 7) return 2;
    const bool shared = argc == 7 && lstrcmpW(argv[6], L"shared") == 0;
    const DWORD offset = static_cast<DWORD>(_wtol(argv[2]));
    const DWORD length = static_cast<DWORD>(_wtol(argv[3]));
    const long hold = _wtol(argv[4]);
    const DWORD holdMs = static_cast<DWORD>(hold);
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    OVERLAPPED at{};
    at.Offset = offset;
    if (!LockFileEx(file, shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK, 0, length, 0, &at)) return 4;
    HANDLE marker = CreateFileW(argv[5], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE) return 5;
    CloseHandle(marker);
    if (hold < 0) {
        while (GetFileAttributesW(argv[5]) != INVALID_FILE_ATTRIBUTES) Sleep(5);
    } else {
        Sleep(holdMs);
    }
    if (!UnlockFileEx(file, 0, length, 0, &at)) return 6;
    CloseHandle(file);
    return 0;
}
