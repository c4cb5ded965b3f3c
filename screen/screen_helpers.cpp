/*
 * Draws the framed banner screen and times its pauses, taking most inputs from State. DrawBanner
 * calls UseColours first, because that path reads the video mode, adjusts the colours and settles
 * State.ScreenRows, on which the frame depends. Text and rules then go through the console's
 * cursor, so the order of moves and prints matters.
 */
#include "screen/screen_helpers.h"

#include "platform/platform.h"
#include "screen/console.h"
#include "state/program_state.h"
#include "state/time_of_day.h"

namespace panelset {

namespace {

enum BoxCharacter : uint8_t {
    BoxTopLeft = 201,
    BoxTopRight = 187,
    BoxBottomLeft = 200,
    BoxBottomRight = 188,
    BoxHorizontal = 205,
    BoxVertical = 186,
    BoxTeeLeft = 204,
    BoxTeeRight = 185,
};
// A rule is 1 + 77 + 1 cells wide and ends in column 79. Printing in column 80 would wrap, and on
// the bottom row scroll the frame away.
constexpr uint8_t BoxInnerWidth = 77;
constexpr uint8_t BoxRightColumn = 79;

void DrawRule(int16_t row, uint8_t left, uint8_t right) {
    MoveTo(row, 1);
    PrintRepeated(left, 1);
    PrintRepeated(BoxHorizontal, BoxInnerWidth);
    PrintRepeated(right, 1);
}

// A background of 7 or more means reverse video and overrides any foreground: 20 on 7 becomes 0 on
// 7, while 12 on 1 becomes 15 on 0.
void NormaliseForMonochrome() {
    int16_t& fore = State.ForeColour;
    int16_t& back = State.BackColour;
    if (fore <= 7) fore = 7;
    else if (fore <= 15) fore = 15;
    else fore = 31;
    if (back < 7) {
        back = 0;
    } else {
        back = 7;
        fore = 0;
    }
}

// Swaps only the three whites and a black background, so the banner's 7 on 0 becomes 11 on 1. A
// second pass changes nothing.
void NormaliseForColour() {
    int16_t& fore = State.ForeColour;
    if (fore == 31) fore = 30;
    else if (fore == 15) fore = 14;
    else if (fore == 7) fore = 11;
    if (State.BackColour == 0) State.BackColour = 1;
}

}  // namespace

void ShowCentred() {
    State.MessageLine.Truncate(MessageLimit);
    // The longest message, 76 bytes, starts at 40 - 38 = 2 and ends at 77, inside the frame.
    MoveToColumn(40 - State.MessageLine.Length / 2);
    Print(State.MessageLine.View());
}

// The remainder fits 16 bits but repeats every 100 seconds, so samples show change, not order. 125
// hundredths give 12, 135 give 14.
int16_t ClockSample() {
    uint32_t hundredths = HundredthsNow();
    uint32_t tenths = hundredths / 10;
    uint32_t rest = hundredths % 10;
    if (rest > 5 || (rest == 5 && (tenths & 1))) ++tenths;  // halves go to the even tenth
    return static_cast<int16_t>(tenths % 1000);
}

void TimedPause() {
    // The field itself becomes the tick counter, 3 seconds being 30 ticks, so callers must set it
    // again for each pause.
    State.PauseSeconds = static_cast<int16_t>(State.PauseSeconds * 10);
    if (State.PauseSeconds < 1) return;
    if (!Platform->PauseIsWatched()) {
        // Nobody can read the screen this pause would hold up.
        State.PauseSeconds = 0;
        return;
    }
    while (State.PauseSeconds > 0) {
        int16_t start = ClockSample();
        // A tick lasts until the sample changes, so the first may be short.
        do Platform->Idle();
        while (ClockSample() == start);
        --State.PauseSeconds;
        if (Platform->KeyPressed()) State.PauseSeconds = 0;
    }
}

void ClearBand() {
    for (int16_t row = State.BandTop; row <= State.BandBottom; ++row) {
        MoveTo(row, 2);
        PrintRepeated(' ', BoxInnerWidth);
    }
}

void QueryVideo() { Platform->QueryVideo(&State.ScreenRows, &State.VideoFlags); }

void NormaliseColours() {
    QueryVideo();
    if (State.ScreenRows < 2 || (State.VideoFlags & VideoHercules)) State.ScreenRows = 24;
    if (State.VideoFlags & VideoColour) NormaliseForColour();
    else NormaliseForMonochrome();
    SetColours(State.ForeColour, State.BackColour);
}

void UseColours(int16_t fore, int16_t back) {
    State.ForeColour = fore;
    State.BackColour = back;
    NormaliseColours();
}

void DrawBanner() {
    UseColours(7, 0);
    SetTextWindow(static_cast<uint8_t>(State.ScreenRows));
    ClearWindow();
    DrawRule(1, BoxTopLeft, BoxTopRight);
    DrawRule(State.ScreenRows, BoxBottomLeft, BoxBottomRight);
    for (int16_t row = 2; row < State.ScreenRows; ++row) {
        MoveTo(row, 1);
        PrintRepeated(BoxVertical, 1);
        MoveTo(row, BoxRightColumn);
        PrintRepeated(BoxVertical, 1);
    }
    // Ends up beneath the last filled line: if that is index 1, its text is on row 3 and the
    // separator on row 4. With no text it stays 0 and nothing is drawn.
    int16_t separatorRow = 0;
    for (int k = 0; k < BannerLineCount; ++k) {
        if (State.BannerLines[k].Empty()) continue;
        State.MessageLine = State.BannerLines[k];
        MoveToRow(static_cast<int16_t>(k + 2));
        ShowCentred();
        separatorRow = static_cast<int16_t>(k + 3);
    }
    if (separatorRow != 0) DrawRule(separatorRow, BoxTeeLeft, BoxTeeRight);
}

}  // namespace panelset
