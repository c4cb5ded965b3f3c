// The text screen of this process: the console when standard output is
// one, else a page printed when the run ends (a pipe or a file, as under a
// script).
#include <cstdlib>
#include <string>

#include "platform/win32/backend.h"
#include "platform/win32/console_screen.h"
#include "platform/host/text_page.h"

namespace panelset::win32 {
namespace {

struct ScreenState {
    HANDLE Output;
    bool Live;
    bool PageToStandardError;
    ConsoleScreen Console;
    host::Page Memory;
};

ScreenState& Screen() {
    static ScreenState state = [] {
        ScreenState s{};
        s.Output = GetStdHandle(STD_OUTPUT_HANDLE);
        s.Live = OpenConsoleScreen(s.Console, s.Output);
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

}  // namespace

void OpenScreen() { Screen(); }

void PutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (screen.Live) ConsolePut(screen.Console, row, column, character, attribute);
    else host::PutPageCell(screen.Memory, row, column, character, attribute);
}

void ScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (screen.Live) ConsoleScrollUp(screen.Console, top, bottom, attribute);
    else host::ScrollPageUp(screen.Memory, top, bottom, attribute);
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

bool PauseIsWatched() { return Screen().Live; }

void FlushScreen() {
    ScreenState& screen = Screen();
    if (screen.Live) ConsoleFlush(screen.Console);
}

void FinishScreen() {
    ScreenState& screen = Screen();
    // Standard output that carries the list must carry nothing else.
    if (!screen.Live) {
        const HANDLE page = screen.PageToStandardError ? GetStdHandle(STD_ERROR_HANDLE) : screen.Output;
        return WriteAll(page, host::PageText(screen.Memory, "\r\n"));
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
