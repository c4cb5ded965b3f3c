// The current drive and the current directory of each drive.
//
// Windows keeps one current directory for the process and remembers the
// last one used on each other drive; a drive-relative full path ("X:")
// yields it.  DOS names are at most 63 bytes below the root, in code page
// 437: a directory whose long name does not fit is reported by its short
// name.
#include <string>

#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

constexpr size_t DosDirectoryMax = 63;
// A current directory that is no drive (a network share named by its
// server) is reported as standing on drive C.
constexpr uint8_t FallbackDrive = 2;

std::wstring CurrentDirectory() {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring directory(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, directory.data());
    directory.resize(length < needed ? length : 0);
    return directory;
}

std::wstring FullPath(const std::wstring& name) {
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring path(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, path.data(), nullptr);
    path.resize(length < needed ? length : 0);
    return path;
}

std::wstring ShortPath(const std::wstring& path) {
    const DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) return {};
    std::wstring shortPath(needed, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), needed);
    shortPath.resize(length < needed ? length : 0);
    return shortPath;
}

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool HasDrive(const std::wstring& path) { return path.size() >= 2 && IsLetter(path[0]) && path[1] == L':'; }

uint8_t DriveIndexOf(wchar_t letter) { return static_cast<uint8_t>((letter | 0x20) - L'a'); }

// The part below "X:\", when DOS can name it.
bool DosTail(const std::wstring& path, std::string* tail) {
    if (!HasDrive(path)) return false;
    std::wstring below = path.substr(2);
    if (!below.empty() && below[0] == L'\\') below.erase(0, 1);
    if (!below.empty() && below.back() == L'\\') below.pop_back();
    if (!FitsCp437(below)) return false;
    *tail = WideToCp437(below);
    return tail->size() <= DosDirectoryMax;
}

bool DriveExists(uint8_t index) {
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', L'\0'};
    return GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

}  // namespace

uint8_t DosCurrentDrive() {
    const std::wstring directory = CurrentDirectory();
    return HasDrive(directory) ? DriveIndexOf(directory[0]) : FallbackDrive;
}

uint16_t DosCurrentDirectory(uint8_t drive, char* directory64) {
    const std::wstring here = CurrentDirectory();
    const uint8_t current = HasDrive(here) ? DriveIndexOf(here[0]) : FallbackDrive;
    const uint8_t index = drive == 0 ? current : static_cast<uint8_t>(drive - 1);
    // The drive the process stands on is there; only another one is asked for.
    const bool standingOnIt = index == current && HasDrive(here);
    if (index >= 26 || (!standingOnIt && !DriveExists(index))) return DosInvalidDrive;
    std::wstring path;
    if (index == current) {
        path = here;
    } else {
        const wchar_t relative[] = {static_cast<wchar_t>(L'A' + index), L':', L'\0'};
        path = FullPath(relative);
    }
    std::string tail;
    if (!DosTail(path, &tail) && !DosTail(ShortPath(path), &tail)) return DosPathNotFound;
    tail.copy(directory64, tail.size());
    directory64[tail.size()] = '\0';
    return DosSuccess;
}

}  // namespace panelset::win32
