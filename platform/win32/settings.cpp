// The Windows program's settings: the file that PANELSET_CONFIG names, read
// for the program's own command line only.  Drive letters are real on
// Windows, so the file holds no drive table (bbs and log only).
#include <windows.h>

#include "platform/native/kept_failure_line.h"
#include "platform/native/screen.h"
#include "platform/native/settings_file.h"
#include "platform/native/text_lines.h"
#include "platform/win32/backend.h"
#include "platform/win32/table.h"

namespace panelset::win32 {
namespace {

using namespace std::string_view_literals;

// SetUpHost fills this from the settings file and then the command line. Settings() hands it out,
// and RefuseFile takes the file's name from it.
native::HostSettings Read;

constexpr uint8_t ExitUnusableSetting = 2;

// GetConsoleMode succeeds for a console handle alone, so a stream sent to a file or a pipe answers
// false.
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
    native::KeepOwnFailureLine(failure.View());
    Win32Platform.ExitProcess(ExitUnusableSetting);
    // The table's entry is called through a pointer, so the loop keeps this function's own promise
    // never to return.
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
    // The sharing flags let the open succeed while an editor holds the file. Without
    // FILE_FLAG_BACKUP_SEMANTICS a folder fails here with ERROR_ACCESS_DENIED, which is why
    // WordsFor speaks of a folder under that error.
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
    // The first function supplies bytes: a count, 0 at the end of the file, or -1 for a failed
    // read. The second takes the lines; a refusal in it ends the process, so the file is not
    // closed by hand there.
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

// A host name as Windows takes it, and as the settings keep it (UTF-8).
struct WideName {
    wchar_t Name[native::HostPathCapacity];
    bool Given = false;
};
WideName Bbs, Log;

// With an explicit length Windows writes no terminator, so one place of the buffer is kept back
// for it. Empty text converts to 0 units and leaves Given as it was.
bool ToWide(std::string_view utf8, WideName& wide) {
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.Name,
                                          static_cast<int>(native::HostPathCapacity - 1));
    if (count <= 0) return false;
    wide.Name[count] = L'\0';
    wide.Given = true;
    return true;
}

// Length -1 makes Windows count the terminator too, and it is taken off again: "C:\BBS" gives 7
// bytes and a Length of 6. A failed conversion leaves Length 0.
void ToUtf8(const wchar_t* wide, native::HostPathText& utf8) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.Bytes, static_cast<int>(native::HostPathCapacity),
                                          nullptr, nullptr);
    utf8.Length = bytes > 0 ? static_cast<size_t>(bytes - 1) : 0;
}

// The wording follows the name's source. From the command line it reads "--bbs D:\X: it is no
// folder"; from the settings file it reads "bbs = D:\X: it is no folder", and RefuseFile adds the
// file and line.
[[noreturn]] void RefuseName(std::string_view option, const native::Setting& setting, std::string_view why) {
    native::MessageText words;
    words.Assign(setting.From == native::SettingFrom::Option ? option : "bbs = "sv);
    words.Append(setting.Value.View());
    words.Append(": "sv);
    words.Append(why);
    if (setting.From == native::SettingFrom::SettingsFile) RefuseFile(words.View(), setting.Line);
    native::MessageText failure;
    failure.Assign("panelset: "sv);
    failure.Append(words.View());
    native::KeepOwnFailureLine(failure.View());
    Win32Platform.ExitProcess(ExitUnusableSetting);
    for (;;) {
    }
}

// A name of the host's own line wins over the settings file's; the log's is
// made whole from the folder the program was started in, before --bbs
// moves the run.
void TakeName(const HostNameArgument& given, native::Setting& setting, WideName& wide, bool whole) {
    const wchar_t* argument = given.Given ? HostArgument(given.Index) : nullptr;
    // Offset is where the name starts inside the argument. The length check keeps the pointer from
    // passing the terminator; an offset equal to the length gives an empty name.
    if (argument != nullptr && given.Offset <= wcslen(argument)) {
        const wchar_t* name = argument + given.Offset;
        wide.Given = true;
        // GetFullPathNameW answers 0 when it fails; the name is then copied as typed, cut if need
        // be to leave room for the terminator.
        if (!whole || GetFullPathNameW(name, native::HostPathCapacity, wide.Name, nullptr) == 0) {
            size_t at = 0;
            for (; name[at] != L'\0' && at + 1 < native::HostPathCapacity; ++at) wide.Name[at] = name[at];
            wide.Name[at] = L'\0';
        }
        // A fresh Setting drops the value and line number that the settings file may have left, so
        // later messages name the option as the source.
        setting = native::Setting{};
        setting.From = native::SettingFrom::Option;
        ToUtf8(wide.Name, setting.Value);
        return;
    }
    if (setting.Given()) ToWide(setting.Value.View(), wide);
}

// Checks the folder before entering it, so that a missing folder and a plain file get different
// words. Without a name the run stays in the folder it started in.
void EnterBbsFolder() {
    if (!Bbs.Given) return;
    const DWORD attributes = GetFileAttributesW(Bbs.Name);
    if (attributes == INVALID_FILE_ATTRIBUTES) RefuseName("--bbs "sv, Read.Bbs, "there is no such folder"sv);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) RefuseName("--bbs "sv, Read.Bbs, "it is no folder"sv);
    if (!SetCurrentDirectoryW(Bbs.Name)) RefuseName("--bbs "sv, Read.Bbs, "Windows refused to enter it"sv);
}

void ReadSettings(wchar_t* name, DWORD length) {
    // When the buffer is too small, GetEnvironmentVariableW answers the size needed and the buffer
    // holds no usable name. The variable's own name therefore stands in for the file's in the
    // message.
    if (length >= native::HostPathCapacity) {
        Read.File.Value.Assign("PANELSET_CONFIG"sv);
        RefuseFile("the name is too long for the program"sv);
    }
    // The length given leaves out the terminator, so the byte count is the text's length as it is,
    // without the subtraction in ToUtf8.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), Read.File.Value.Bytes,
                                          static_cast<int>(native::HostPathCapacity), nullptr, nullptr);
    Read.File.Value.Length = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    Read.File.From = native::SettingFrom::Environment;
    ReadSettingsFile(name);
}

}  // namespace

const native::HostSettings& Settings() { return Read; }

// Null means that neither the command line nor the settings file named a log.
const wchar_t* ErrorLogInstead() { return Log.Given ? Log.Name : nullptr; }

void OwnCommandLineChosen() { native::TellFailuresInOneLine(false, ConsoleWatches()); }

void SetUpHost(const HostSetup* setup) {
    // This comes first because every later step can refuse and end the run with a failure line.
    native::TellFailuresInOneLine(setup->Quiet, ConsoleWatches());
    static wchar_t name[native::HostPathCapacity];
    const DWORD length = GetEnvironmentVariableW(L"PANELSET_CONFIG", name, native::HostPathCapacity);
    // Length 0 means that the variable is unset or empty, and then no settings file is read.
    if (length > 0) ReadSettings(name, length);
    // The log must be settled before EnterBbsFolder changes the current folder. Started in C:\A
    // with the log X.ERR and the folder D:\BBS, the run logs to C:\A\X.ERR; in the other order it
    // would be D:\BBS\X.ERR.
    TakeName(setup->Log, Read.Log, Log, true);
    TakeName(setup->Bbs, Read.Bbs, Bbs, false);
    EnterBbsFolder();
}

}  // namespace panelset::win32
