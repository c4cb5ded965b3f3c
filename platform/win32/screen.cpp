// The text screen of this process (platform/native/screen.h) on Windows: the
// console when standard output is one that can hold the PC's 80 by 24
// screen, else a page printed when the run ends (a pipe or a file, as under
// a script, or a console too small).
#include <string>

#include "platform/native/screen.h"
#include "platform/win32/backend.h"
#include "platform/win32/console_screen.h"

namespace panelset::win32 {
namespace {

HANDLE Output = INVALID_HANDLE_VALUE;
bool Watched = false;
ConsoleScreen Console;

void WriteAll(HANDLE output, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        DWORD put = 0;
        if (!::WriteFile(output, text.data() + at, static_cast<DWORD>(text.size() - at), &put, nullptr) || put == 0)
            return;
        at += put;
    }
}

// Unicode, which a console shows whatever its code page.
void WriteToConsole(HANDLE output, const std::string& utf8) {
    if (utf8.empty()) return;
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L' ');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    DWORD put = 0;
    for (size_t at = 0; at < wide.size(); at += put)
        if (!WriteConsoleW(output, wide.data() + at, static_cast<DWORD>(wide.size() - at), &put, nullptr) || put == 0)
            return;
}

// In a pipe or a file the page is UTF-8, as it always was here: Windows
// has no locale variables to tell a reader's character set by.
void PrintPage(const native::Page& page, bool onStandardError) {
    const std::string text = native::PageText(page, "\r\n", native::Charset::Utf8);
    if (Watched) WriteToConsole(Output, text);
    else WriteAll(onStandardError ? GetStdHandle(STD_ERROR_HANDLE) : Output, text);
}

void Put(int row, int column, uint8_t character, uint8_t attribute) {
    ConsolePut(Console, row, column, character, attribute);
}
void Scroll(int top, int bottom, uint8_t attribute) { ConsoleScrollUp(Console, top, bottom, attribute); }
void MoveCursor(int row, int column) { ConsoleMoveCursor(Console, row, column); }
void Flush() { ConsoleFlush(Console); }

void Finish() {
    ConsoleFlush(Console);
    ConsoleRestore(Console);
}

native::ScreenSetup OpenConsole() {
    Output = GetStdHandle(STD_OUTPUT_HANDLE);
    Watched = IsConsole(Output);
    native::ScreenSetup setup{};
    setup.Watched = Watched;
    setup.Live = Watched && OpenConsoleScreen(Console, Output);
    setup.Rows = setup.Live ? Console.Rows : 0;
    setup.Draw = {Put, Scroll, MoveCursor, Flush, Finish};
    setup.PrintPage = PrintPage;
    return setup;
}

}  // namespace

void OpenScreen() {
    native::UseScreen(OpenConsole);
    native::OpenScreen();
}

void RestoreConsole() {
    // From the control handler: the state is read, never made, here.
    if (native::ScreenIsLive()) ConsoleRestore(Console);
}

}  // namespace panelset::win32
