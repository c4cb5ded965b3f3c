#include "platform/posix/screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/native/charset.h"
#include "platform/posix/cp437.h"
#include "platform/native/screen.h"
#include "platform/posix/control.h"
#include "platform/posix/terminal_screen.h"

namespace panelset::posix {
namespace {

constexpr int OutputFd = 1;
constexpr int ErrorFd = 2;
constexpr int PcColumns = 80;
constexpr int PcRows = 24;

native::Charset ReaderCharset = native::Charset::Ascii;
TerminalScreen Terminal;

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

// The first drawing arms the restore of the terminal on every way out.
void Touch() {
    if (Terminal.Started) return;
    InstallTerminalRestore();
    NoteDisplayTouched();
}

void Put(int row, int column, uint8_t character, uint8_t attribute) {
    Touch();
    TerminalPut(Terminal, row, column, character, attribute);
}

void Scroll(int top, int bottom, uint8_t attribute) {
    Touch();
    TerminalScrollUp(Terminal, top, bottom, attribute);
}

void Flush() {
    WriteAll(Terminal.Pending);
    Terminal.Pending.clear();
}

void MoveCursor(int row, int column) {
    Touch();
    TerminalMoveCursor(Terminal, row, column);
    Flush();
}

void Finish() { WriteAll(TerminalFinish(Terminal)); }

void PrintPage(const native::Page& page, bool onStandardError) {
    WriteAll(native::PageText(page, "\n", ReaderCharset), onStandardError ? ErrorFd : OutputFd);
}

native::ScreenSetup OpenTerminal() {
    struct winsize size {};
    native::ScreenSetup setup{};
    setup.Watched = AskTerminalSize(size);
    setup.Live = setup.Watched && HoldsPcScreen(size);
    setup.Rows = setup.Live ? std::min<int>(size.ws_row, 255) : 0;
    setup.Draw = {Put, Scroll, MoveCursor, Flush, Finish};
    setup.PrintPage = PrintPage;
    ReaderCharset = LocaleCharset();
    Terminal.Colour = !native::ColourSuppressed();
    Terminal.Charset = ReaderCharset;
    Terminal.Rows = setup.Rows;
    Terminal.Columns = setup.Live ? size.ws_col : 0;
    return setup;
}

}  // namespace

void UseTerminalScreen() { native::UseScreen(OpenTerminal); }

}  // namespace panelset::posix
