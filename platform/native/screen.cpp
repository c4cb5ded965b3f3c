#include "platform/native/screen.h"

#include <cstdlib>

#include "platform/platform.h"
#include "state/large_data.h"

namespace panelset::native {
namespace {

struct ScreenState {
    bool Open;
    ScreenSetup Setup;
    bool PageShown;            // the page has been printed as it stands
    bool PageToStandardError;  // standard output carries the node list
    bool Unseen;               // nothing is drawn, printed or waited on
    bool FailurePageDropped;   // a failed run prints no page: its line says it
    bool PageCleared;          // Memory holds the blank page or what was drawn on it
};

ScreenState Current;
// Apart from the rest, since a quiet run touches none of its cells.
PANELSET_LARGE_DATA("page") Page Memory;
ScreenSetup (*AskSetup)() = nullptr;

ScreenState& Screen() {
    if (!Current.Open) {
        Current.Open = true;
        Current.Setup = AskSetup();
        // A blank page prints as nothing: a run that draws nothing has no
        // page to render at its end, and its page is never cleared.
        Current.PageShown = true;
    }
    return Current;
}

// The page, blank until something is drawn on it: a quiet run writes none
// of its cells.
Page& PageOf(ScreenState& screen) {
    if (!screen.PageCleared) ClearPage(Memory);
    screen.PageCleared = true;
    return Memory;
}

bool Live(const ScreenState& screen) { return screen.Setup.Live; }

void PrintPage(ScreenState& screen, bool runFailed = false) {
    const bool toError = screen.PageToStandardError || (runFailed && !screen.Setup.Watched);
    screen.Setup.PrintPage(PageOf(screen), toError);
    screen.PageShown = true;
}

}  // namespace

void UseScreen(ScreenSetup (*setup)()) { AskSetup = setup; }

void OpenScreen() { Screen(); }

bool ScreenIsLive() { return Current.Open && Live(Current); }

void PutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (screen.Unseen) return;
    if (Live(screen)) return screen.Setup.Draw.Put(row, column, character, attribute);
    screen.PageShown = false;
    PutPageCell(PageOf(screen), row, column, character, attribute);
}

void ScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) {
    ScreenState& screen = Screen();
    if (screen.Unseen) return;
    if (Live(screen)) return screen.Setup.Draw.ScrollUp(top, bottom, attribute);
    screen.PageShown = false;
    ScrollPageUp(PageOf(screen), top, bottom, attribute);
}

void SetCursor(uint8_t row, uint8_t column) {
    ScreenState& screen = Screen();
    if (Live(screen) && !screen.Unseen) screen.Setup.Draw.MoveCursor(row, column);
}

void QueryVideo(int16_t* rows, uint16_t* flags) {
    ScreenState& screen = Screen();
    *rows = static_cast<int16_t>(Live(screen) ? screen.Setup.Rows : 0);
    *flags = ColourSuppressed() ? 0 : VideoColour;
}

bool PauseIsWatched() {
    const ScreenState& screen = Screen();
    return screen.Setup.Watched && !screen.Unseen;
}

void FlushScreen() {
    ScreenState& screen = Screen();
    if (Live(screen)) screen.Setup.Draw.Flush();
}

void ShowScreenForKey() {
    ScreenState& screen = Screen();
    // The end prints the page only if it has changed since.
    if (!Live(screen) && screen.Setup.Watched && !screen.PageShown) return PrintPage(screen);
    FlushScreen();
}

void FinishScreen(bool runFailed) {
    ScreenState& screen = Screen();
    if (Live(screen)) return screen.Setup.Draw.Finish();
    if (screen.Unseen || (runFailed && screen.FailurePageDropped)) return;
    if (!screen.PageShown) PrintPage(screen, runFailed);
}

void TellFailuresInOneLine(bool quiet, bool terminalWatches) {
    ScreenState& screen = Screen();
    screen.Unseen = quiet;
    screen.FailurePageDropped = quiet || !terminalWatches;
}

void SendPageToStandardError() { Current.PageToStandardError = true; }

bool ColourSuppressed() {
    // Asked once: the environment does not change during a run.
    static const bool suppressed = [] {
        const char* value = std::getenv("NO_COLOR");
        return value && *value;
    }();
    return suppressed;
}

}  // namespace panelset::native
