// The text screen of a host program: drawn in place when standard output
// is a terminal or a console that can hold the PC's 80 by 24 screen, else
// kept as a page in memory and printed as text (standard output is a file,
// a pipe, or a screen too small).  A backend says once what its standard
// output is and how it draws in place; the choice between the two, and
// when the page is printed, are made here for every host.
#pragma once

#include <cstdint>

#include "platform/native/text_page.h"

namespace panelset::native {

// How a backend draws on a screen in place.  Rows and columns are 1-based.
struct LiveScreen {
    void (*Put)(int row, int column, uint8_t character, uint8_t attribute);
    void (*ScrollUp)(int top, int bottom, uint8_t attribute);
    // Moves the cursor and shows what has been drawn so far.
    void (*MoveCursor)(int row, int column);
    // Writes out what is waiting to be shown.
    void (*Flush)();
    // The last output: the screen's own state put back.
    void (*Finish)();
};

struct ScreenSetup {
    bool Watched;  // standard output is a terminal or a console: someone sees it
    bool Live;     // ... and it holds the screen drawn in place
    int Rows;      // of the screen drawn in place; 0 when it does not tell
    LiveScreen Draw;
    // Prints the page as it stands; on standard error when standard output
    // carries the lines of the node list, which must carry nothing else, or
    // is nobody's screen at the end of a failed run.
    void (*PrintPage)(const Page& page, bool onStandardError);
};

// Decides the screen, once: a terminal resized later keeps the screen it
// started with.  `setup` is asked at the first call that needs the screen.
void UseScreen(ScreenSetup (*setup)());
void OpenScreen();
bool ScreenIsLive();

void PutCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute);
void ScrollUp(uint8_t top, uint8_t bottom, uint8_t attribute);
void SetCursor(uint8_t row, uint8_t column);
void QueryVideo(int16_t* rows, uint16_t* flags);
// False when nobody can watch a pause.
bool PauseIsWatched();
void FlushScreen();
// The same before a look at the keyboard, which only a pause takes: the
// user must see what the key answers, so a page someone watches is printed
// as it stands.
void ShowScreenForKey();
// The last output of a run: the page printed (unless it was already, as it
// stands), or the screen drawn in place put back.  The page of a run that
// failed goes to standard error unless someone watches standard output, so
// that a script capturing it gets nothing on a failure.
void FinishScreen(bool runFailed);
// For the host's own command line, which scripts call: with `quiet`
// (--quiet) nothing is drawn, printed or waited on at all; when no terminal
// watches (neither standard output nor standard error is one) the page of
// a failed run is not printed.  Either way a failure is its one line on
// standard error.
void TellFailuresInOneLine(bool quiet, bool terminalWatches);
// Standard output carries the lines of the node list from now on.
void SendPageToStandardError();

// True when the NO_COLOR convention asks for no colour (set and not empty).
bool ColourSuppressed();

}  // namespace panelset::native
