#include "platform/posix/screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/host/charset.h"
#include "platform/host/text_page.h"
#include "platform/platform.h"
#include "platform/posix/standard_output.h"
#include "platform/posix/terminal_restore.h"
#include "platform/posix/terminal_screen.h"

namespace panelset::posix {
namespace {

constexpr int OutputFd = 1;
constexpr int ErrorFd = 2;
constexpr int PcColumns = 80;
constexpr int PcRows = 24;

struct ScreenState {
    bool Watched;    // standard output is a terminal: someone sees it
    bool Live;       // ... and it takes the screen drawn in place
    bool PageShown;  // the page has been printed as it stands
    host::Charset Charset;
    TerminalScreen Terminal;
    host::Page Memory;
};

// Only a terminal answers for its size, so one question tells both whether
// someone watches and how large the screen is.
bool AskTerminalSize(struct winsize& size) { return ioctl(OutputFd, TIOCGWINSZ, &size) == 0; }

// A terminal that does not say what it is, or says it is dumb, takes no
// escape sequences; one smaller than the PC's 80 by 24 would cut the box.
// A size of 0 is one the terminal does not tell: it is taken to fit.
bool HoldsPcScreen(const struct winsize& size) {
    const char* term = getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
    return (size.ws_col == 0 || size.ws_col >= PcColumns) && (size.ws_row == 0 || size.ws_row >= PcRows);
}

// Decided once: a terminal resized later keeps the screen it started with.
ScreenState& Screen() {
    static ScreenState state = [] {
        ScreenState s{};
        struct winsize size{};
        s.Watched = AskTerminalSize(size);
        s.Live = s.Watched && HoldsPcScreen(size);
        s.Charset = host::CharsetOfLocale(getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG"));
        s.Terminal.Colour = !ColourSuppressed();
        s.Terminal.Charset = s.Charset;
        s.Terminal.Rows = s.Live ? std::min<int>(size.ws_row, 255) : 0;
        s.Terminal.Columns = s.Live ? size.ws_col : 0;
        host::ClearPage(s.Memory);
        return s;
    }();
    return state;
}

void WriteAll(const std::string& text, int fd = OutputFd) {
    if (text.empty()) return;
    IgnoreBrokenPipe();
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

void PrintPage(ScreenState& screen, bool runFailed = false) {
    // Standard output that carries the list must carry nothing else.
    const bool toError = StandardOutputCarriesLines() || (runFailed && !screen.Watched);
    WriteAll(host::PageText(screen.Memory, "\n", screen.Charset), toError ? ErrorFd : OutputFd);
    screen.PageShown = true;
}

}  // namespace

bool ColourSuppressed() {
    const char* value = getenv("NO_COLOR");
    return value && *value;
}

void PutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (!screen.Live) {
        screen.PageShown = false;
        return host::PutPageCell(screen.Memory, row, column, character, attribute);
    }
    Touch(screen);
    TerminalPut(screen.Terminal, row, column, character, attribute);
}

void ScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (!screen.Live) {
        screen.PageShown = false;
        return host::ScrollPageUp(screen.Memory, top, bottom, attribute);
    }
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
    *rows = static_cast<int16_t>(screen.Terminal.Rows);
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
    if (!screen.Live || screen.Terminal.Pending.empty()) return;
    WriteAll(screen.Terminal.Pending);
    screen.Terminal.Pending.clear();
}

void FinishScreen(bool runFailed) {
    ScreenState& screen = Screen();
    if (!screen.Live) {
        if (!screen.PageShown) PrintPage(screen, runFailed);
        return;
    }
    WriteAll(TerminalFinish(screen.Terminal));
}

}  // namespace panelset::posix
