// Lines to standard output: the console's own text when it is a console,
// else the code page 437 bytes with CR LF, as the DOS program writes them
// into a file or a pipe.  Those bytes are held and written a buffer at a
// time; a console, which a person reads as it comes, gets each line at once.
#include <string>

#include "platform/native/line_buffer.h"
#include "platform/native/screen.h"
#include "platform/win32/backend.h"
#include "platform/win32/cp437.h"

namespace panelset::win32 {
namespace {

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

uint16_t WriteToFile(const char* bytes, size_t count) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    size_t at = 0;
    while (at < count) {
        DWORD put = 0;
        if (!::WriteFile(output, bytes + at, static_cast<DWORD>(count - at), &put, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return DosDiskFull;
            return FailedCall(error);
        }
        if (put == 0) return DosDiskFull;
        at += put;
    }
    return DosSuccess;
}

native::LineBuffer Held{};

}  // namespace

uint16_t WriteStandardOutput(const uint8_t* line, uint16_t length) {
    native::SendPageToStandardError();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return DosInvalidHandle;
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) return WriteToConsole(output, line, length);
    std::string bytes(reinterpret_cast<const char*>(line), length);
    bytes += "\r\n";
    return native::HoldLine(Held, bytes, WriteToFile);
}

uint16_t FlushStandardOutput() { return native::DeliverHeld(Held, WriteToFile); }

// Into a file or a pipe the piece is held like a line, without its line
// end; a console takes it at once.
uint16_t WriteStandardOutputPiece(const uint8_t* piece, uint16_t length) {
    native::SendPageToStandardError();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return DosInvalidHandle;
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) {
        std::wstring text;
        for (uint16_t i = 0; i < length; ++i) text += static_cast<wchar_t>(Cp437Glyph(piece[i]));
        DWORD put = 0;
        return WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &put, nullptr)
                   ? DosSuccess
                   : FailedCall(GetLastError());
    }
    return native::HoldLine(Held, std::string(reinterpret_cast<const char*>(piece), length), WriteToFile);
}

}  // namespace panelset::win32
