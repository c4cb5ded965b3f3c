#include "platform/posix/screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/host/text_page.h"
#include "platform/platform.h"
#include "platform/posix/standard_output.h"
#include "platform/posix/terminal_restore.h"
#include "platform/posix/terminal_screen.h"

namespace panelset::posix {
namespace {

constexpr int OutputFd = 1;
constexpr int ErrorFd = 2;

struct ScreenState {
    bool Live;
    TerminalScreen Terminal;
    host::Page Memory;
};

struct winsize TerminalSize() {
    struct winsize size{};
    if (ioctl(OutputFd, TIOCGWINSZ, &size) != 0) return {};
    return size;
}

int TerminalRows() { return std::min<int>(TerminalSize().ws_row, 255); }

ScreenState& Screen() {
    static ScreenState state = [] {
        ScreenState s;
        s.Live = isatty(OutputFd) == 1;
        s.Terminal.Colour = !ColourSuppressed();
        s.Terminal.Rows = s.Live ? TerminalRows() : 0;
        s.Terminal.Columns = s.Live ? TerminalSize().ws_col : 0;
        host::ClearPage(s.Memory);
        return s;
    }();
    return state;
}

void WriteAll(const std::string& text, int fd = OutputFd) {
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t put = write(fd, text.data() + at, text.size() - at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        at += static_cast<size_t>(put);
    }
}

void Touch(ScreenState& screen) {
    if (screen.Terminal.Started) return;
    InstallTerminalRestore();
    NoteDisplayTouched();
}

}  // namespace

bool ColourSuppressed() {
    const char* value = getenv("NO_COLOR");
    return value && *value;
}

void PutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (!screen.Live) return host::PutPageCell(screen.Memory, row, column, character, attribute);
    Touch(screen);
    TerminalPut(screen.Terminal, row, column, character, attribute);
}

void ScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (!screen.Live) return host::ScrollPageUp(screen.Memory, top, bottom, attribute);
    Touch(screen);
    TerminalScrollUp(screen.Terminal, top, bottom, attribute);
}

void SetCursor(uint8_t row, uint8_t column) {
    ScreenState& screen = Screen();
    if (!screen.Live) return;
    Touch(screen);
    TerminalMoveCursor(screen.Terminal, row, column);
    FlushScreen();
}

void QueryVideo(int16_t* rows, uint16_t* flags) {
    ScreenState& screen = Screen();
    *rows = static_cast<int16_t>(screen.Live ? TerminalRows() : 0);
    *flags = ColourSuppressed() ? 0 : VideoColour;
}

bool PauseIsWatched() { return Screen().Live; }

void FlushScreen() {
    ScreenState& screen = Screen();
    if (!screen.Live || screen.Terminal.Pending.empty()) return;
    WriteAll(screen.Terminal.Pending);
    screen.Terminal.Pending.clear();
}

void FinishScreen() {
    ScreenState& screen = Screen();
    // Standard output that carries the list must carry nothing else.
    if (!screen.Live) return WriteAll(host::PageText(screen.Memory, "\n"), StandardOutputCarriesLines() ? ErrorFd : OutputFd);
    WriteAll(TerminalFinish(screen.Terminal));
}

}  // namespace panelset::posix
