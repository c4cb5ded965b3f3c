// Lines to standard output: the console's own text when it is a console,
// else the code page 437 bytes with CR LF, as the DOS program writes them
// into a file or a pipe.  Those bytes are held and written a buffer at a
// time; a console, which a person reads as it comes, gets each line at once.
#include <string>

#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

constexpr DWORD HeldCapacity = 4096;

char Held[HeldCapacity];
DWORD HeldLength = 0;
HANDLE HeldFor = nullptr;  // the handle the held bytes go to

uint16_t WriteToConsole(HANDLE output, const uint8_t* line, uint16_t length) {
    std::wstring text;
    for (uint16_t i = 0; i < length; ++i) text += static_cast<wchar_t>(Cp437Glyph(line[i]));
    text += L"\r\n";
    size_t at = 0;
    while (at < text.size()) {
        DWORD put = 0;
        if (!WriteConsoleW(output, text.data() + at, static_cast<DWORD>(text.size() - at), &put, nullptr))
            return FailedCall(GetLastError());
        if (put == 0) return DosDiskFull;
        at += put;
    }
    return DosSuccess;
}

uint16_t WriteToFile(HANDLE output, const char* bytes, DWORD count) {
    DWORD at = 0;
    while (at < count) {
        DWORD put = 0;
        if (!::WriteFile(output, bytes + at, count - at, &put, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return DosDiskFull;
            return FailedCall(error);
        }
        if (put == 0) return DosDiskFull;
        at += put;
    }
    return DosSuccess;
}

// What does not go out is dropped: the run fails on it, and a later flush
// on the way out must not try the same bytes again.
uint16_t Deliver() {
    if (HeldLength == 0) return DosSuccess;
    const uint16_t result = WriteToFile(HeldFor, Held, HeldLength);
    HeldLength = 0;
    return result;
}

uint16_t MakeRoom(DWORD bytes) {
    if (HeldCapacity - HeldLength >= bytes) return DosSuccess;
    return Deliver();
}

// A line goes out whole when it fits; only one longer than the buffer is split.
uint16_t HoldForFile(HANDLE output, const uint8_t* line, uint16_t length) {
    HeldFor = output;
    uint16_t result = MakeRoom(static_cast<DWORD>(length) + 2);
    for (uint16_t i = 0; i < length && result == DosSuccess; ++i) {
        result = MakeRoom(1);
        if (result == DosSuccess) Held[HeldLength++] = static_cast<char>(line[i]);
    }
    for (char end : {'\r', '\n'}) {
        if (result == DosSuccess) result = MakeRoom(1);
        if (result == DosSuccess) Held[HeldLength++] = end;
    }
    return result;
}

}  // namespace

uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length) {
    SendPageToStandardError();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return DosInvalidHandle;
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) return WriteToConsole(output, line, length);
    return HoldForFile(output, line, length);
}

uint16_t FlushStandardOutput() { return Deliver(); }

}  // namespace panelset::win32
