// The text screen of this process: the console when standard output is
// one that can hold the PC's 80 by 24 screen, else a page printed when the
// run ends (a pipe or a file, as under a script, or a console too small).
#include <cstdlib>
#include <string>

#include "platform/win32/backend.h"
#include "platform/win32/console_screen.h"
#include "platform/host/text_page.h"

namespace panelset::win32 {
namespace {

struct ScreenState {
    HANDLE Output;
    bool Watched;    // standard output is a console: someone sees it
    bool Live;       // ... and it holds the screen drawn in place
    bool PageShown;  // the page has been printed as it stands
    bool PageToStandardError;  // standard output carries the node list
    ConsoleScreen Console;
    host::Page Memory;
};

ScreenState& Screen() {
    static ScreenState state = [] {
        ScreenState s{};
        s.Output = GetStdHandle(STD_OUTPUT_HANDLE);
        s.Watched = IsConsole(s.Output);
        s.Live = s.Watched && OpenConsoleScreen(s.Console, s.Output);
        host::ClearPage(s.Memory);
        return s;
    }();
    return state;
}

// The convention of NO_COLOR: set and not empty asks for no colour.
bool ColourSuppressed() {
    const char* value = std::getenv("NO_COLOR");
    return value && *value;
}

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
void PrintPage(ScreenState& screen, bool runFailed = false) {
    const std::string text = host::PageText(screen.Memory, "\r\n", host::Charset::Utf8);
    if (screen.Watched) WriteToConsole(screen.Output, text);
    // A file or a pipe that carries the list must carry nothing else.
    else WriteAll(screen.PageToStandardError || runFailed ? GetStdHandle(STD_ERROR_HANDLE) : screen.Output, text);
    screen.PageShown = true;
}

}  // namespace

void OpenScreen() { Screen(); }

void PutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (screen.Live) return ConsolePut(screen.Console, row, column, character, attribute);
    screen.PageShown = false;
    host::PutPageCell(screen.Memory, row, column, character, attribute);
}

void ScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (screen.Live) return ConsoleScrollUp(screen.Console, top, bottom, attribute);
    screen.PageShown = false;
    host::ScrollPageUp(screen.Memory, top, bottom, attribute);
}

void SetCursor(uint8_t row, uint8_t column) {
    ScreenState& screen = Screen();
    if (screen.Live) ConsoleMoveCursor(screen.Console, row, column);
}

void QueryVideo(int16_t* rows, uint16_t* flags) {
    ScreenState& screen = Screen();
    *rows = static_cast<int16_t>(screen.Live ? screen.Console.Rows : 0);
    *flags = ColourSuppressed() ? 0 : VideoColour;
}

bool PauseIsWatched() { return Screen().Watched; }

void ShowScreenForKey() {
    ScreenState& screen = Screen();
    // The end prints the page only if it has changed since.
    if (!screen.Live && screen.Watched && !screen.PageShown) return PrintPage(screen);
    FlushScreen();
}

void FlushScreen() {
    ScreenState& screen = Screen();
    if (screen.Live) ConsoleFlush(screen.Console);
}

void FinishScreen(bool runFailed) {
    ScreenState& screen = Screen();
    if (!screen.Live) {
        if (!screen.PageShown) PrintPage(screen, runFailed);
        return;
    }
    ConsoleFlush(screen.Console);
    ConsoleRestore(screen.Console);
}

void SendPageToStandardError() { Screen().PageToStandardError = true; }

void RestoreConsole() {
    // From the control handler: the state is read, never made, here.
    ScreenState& screen = Screen();
    if (screen.Live) ConsoleRestore(screen.Console);
}

}  // namespace panelset::win32
