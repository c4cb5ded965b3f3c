// The Windows program's settings: the file that PANELSET_CONFIG names, read
// for the program's own command line only.  Drive letters are real on
// Windows, so the file holds no drive table (bbs and log only).
#include <windows.h>

#include "platform/native/screen.h"
#include "platform/native/settings_file.h"
#include "platform/native/text_lines.h"
#include "platform/win32/backend.h"
#include "platform/win32/table.h"

namespace panelset::win32 {
namespace {

using namespace std::string_view_literals;

native::HostSettings Read;

constexpr uint8_t ExitUnusableSetting = 2;

bool IsConsoleHandle(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

[[noreturn]] void RefuseFile(std::string_view words, uint32_t line = 0, std::string_view more = {}) {
    native::MessageText text;
    text.Assign(words);
    text.Append(more);
    native::MessageText problem;
    native::NameFileLine(problem, Read.File.Value.View(), line, text.View());
    native::MessageText failure;
    failure.Assign("panelset: "sv);
    failure.Append(problem.View());
    KeepFailureLine(failure.View());
    Win32Platform.ExitProcess(ExitUnusableSetting);
    for (;;) {
    }
}

std::string_view WordsFor(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "the file is not there"sv;
    case ERROR_ACCESS_DENIED: return "access is denied (a folder, or a file the user may not read)"sv;
    case ERROR_SHARING_VIOLATION: return "another program holds it open"sv;
    default: return "Windows refused to open it"sv;
    }
}

void ReadSettingsFile(const wchar_t* name) {
    const HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) RefuseFile("cannot be read: "sv, 0, WordsFor(GetLastError()));
    // A pipe or a device named in its place answers no file information.
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        RefuseFile("cannot be read: it is no file on a disk"sv);
    }
    const bool read = native::ForEachTextLine(
        [&](char* buffer, size_t capacity) -> long {
            DWORD got = 0;
            if (!ReadFile(file, buffer, static_cast<DWORD>(capacity), &got, nullptr)) return -1;
            return static_cast<long>(got);
        },
        [&](std::string_view line, uint32_t number, bool cut) {
            native::MessageText problem;
            if (cut) RefuseFile("the line is too long"sv, number);
            if (!native::ReadSettingsLine(line, number, native::SettingsHost::Windows, Read, problem))
                RefuseFile(problem.View(), number);
            return true;
        });
    CloseHandle(file);
    if (!read) RefuseFile("cannot be read: a read failed"sv);
}

bool ConsoleWatches() { return IsConsoleHandle(STD_OUTPUT_HANDLE) || IsConsoleHandle(STD_ERROR_HANDLE); }

}  // namespace

void OwnCommandLineChosen() { native::TellFailuresInOneLine(false, ConsoleWatches()); }

void SetUpHost(const HostSetup* setup) {
    native::TellFailuresInOneLine(setup->Quiet, ConsoleWatches());
    static wchar_t name[native::HostPathCapacity];
    const DWORD length = GetEnvironmentVariableW(L"PANELSET_CONFIG", name, native::HostPathCapacity);
    if (length == 0) return;
    if (length >= native::HostPathCapacity) {
        Read.File.Value.Assign("PANELSET_CONFIG"sv);
        RefuseFile("the name is too long for the program"sv);
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), Read.File.Value.Bytes,
                                          static_cast<int>(native::HostPathCapacity), nullptr, nullptr);
    Read.File.Value.Length = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    Read.File.From = native::SettingFrom::Environment;
    ReadSettingsFile(name);
}

}  // namespace panelset::win32
