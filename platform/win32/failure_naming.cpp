// How the Windows program names things in its line on standard error for a
// run that ends without an update: each DOS name as the full Windows name it
// stands for.  The line is worded and kept by platform/native
// (kept_failure_line) until the end of the run; this writes it out after
// the screen, so that it never lands inside the console's cells.
#include <string>

#include "platform/native/device_trap.h"
#include "platform/native/failure_words.h"
#include "platform/native/kept_failure_line.h"
#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                           nullptr);
    std::string out(static_cast<size_t>(needed > 0 ? needed : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), needed, nullptr, nullptr);
    return out;
}

std::wstring Utf8ToWide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(length > 0 ? length : 0));
    return wide;
}

std::string HostName(std::string_view dosName) {
    const std::wstring name = Cp437NameToWide(dosName);
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring path(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, path.data(), nullptr);
    path.resize(length < needed ? length : 0);
    return WideToUtf8(path);
}

// Windows' drives are its own: there is nothing to map.
std::string DriveAdvice(std::string_view) { return {}; }

std::string CurrentDirectory() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring directory(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, directory.data());
    directory.resize(length < needed ? length : 0);
    return WideToUtf8(directory);
}

std::string RunUser() {
    wchar_t name[256];
    const DWORD length = GetEnvironmentVariableW(L"USERNAME", name, 256);
    return length > 0 && length < 256 ? WideToUtf8(std::wstring_view(name, length)) : "unknown";
}

// UTF-8 here; the console gets it as UTF-16.
const native::HostNaming Naming = [] {
    native::HostNaming naming = {HostName, DriveAdvice, CurrentDirectory, EnvironmentByte, native::Charset::Utf8};
    naming.LogIsSymbolicLink = RefusedSymbolicLink;
    naming.NotAFile = RefusedNotAFile;
    naming.RunUser = RunUser;
    return naming;
}();

}  // namespace

void ExplainFailure(const FailureFacts* facts) {
    KeepRunToItsEnd();
    native::KeepFailureLine(*facts, Naming);
}

void ExplainErrorLog(const ErrorLogFacts* facts) { native::AddErrorLogSentence(*facts, Naming); }

void NoteReplacedCharacters(std::string_view option, uint16_t count) {
    native::KeepReplacedCharactersNote(option, count);
}

void WriteFailureLine() {
    const std::string text = native::TakeKeptFailureText();
    if (text.empty()) return;
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(error, &mode)) {
        // A console shows UTF-16 whatever its code page.
        std::wstring wide;
        for (wchar_t c : Utf8ToWide(text)) {
            if (c == L'\n') wide += L'\r';
            wide += c;
        }
        WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::string crLf;
    for (char c : text) {
        if (c == '\n') crLf += '\r';
        crLf += c;
    }
    WriteFile(error, crLf.data(), static_cast<DWORD>(crLf.size()), &written, nullptr);
}

}  // namespace panelset::win32
