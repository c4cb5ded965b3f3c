/*
 * Draws the framed banner and centred messages, fits colours to the display and times pauses that
 * a key can cut short. Drawing goes through the console's cursor and current colours, so the order
 * of calls matters: UseColours sets the colours that later printing uses, and ShowCentred writes
 * on whatever row the cursor is on. The display is queried afresh at each UseColours.
 */
#include "screen/screen_helpers.h"

#include "platform/platform.h"
#include "screen/console.h"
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
// With one border character on each side a rule fills columns 1 to 79, and column 80 is left
// alone.
constexpr uint8_t BoxInnerWidth = 77;
constexpr uint8_t BoxRightColumn = 79;

void DrawRule(int16_t row, uint8_t left, uint8_t right) {
    MoveTo(row, 1);
    PrintRepeated(left, 1);
    PrintRepeated(BoxHorizontal, BoxInnerWidth);
    PrintRepeated(right, 1);
}

// Keeps only normal (7), bright (15) and blinking bright (31) on black, or black on 7 for a light
// background. So 14 on 1 becomes 15 on 0, and 4 on 7 becomes 0 on 7.
Colours ForMonochrome(Colours c) {
    if (c.Fore <= 7) c.Fore = 7;
    else if (c.Fore <= 15) c.Fore = 15;
    else c.Fore = 31;
    if (c.Back < 7) {
        c.Back = 0;
    } else {
        c.Back = 7;
        c.Fore = 0;
    }
    return c;
}

// Swaps the plain whites and the black background for colours: 7 on 0 becomes 11 on 1. Other
// values pass unchanged.
Colours ForColour(Colours c) {
    if (c.Fore == 31) c.Fore = 30;
    else if (c.Fore == 15) c.Fore = 14;
    else if (c.Fore == 7) c.Fore = 11;
    if (c.Back == 0) c.Back = 1;
    return c;
}

}  // namespace

void ShowCentred(std::string_view text) {
    if (text.size() > MessageLimit) text = text.substr(0, MessageLimit);
    // Ten characters start at column 35; the longest text, 76, starts at column 2 and ends at 77,
    // inside the frame.
    MoveToColumn(static_cast<int16_t>(40 - static_cast<int16_t>(text.size()) / 2));
    Print(text);
}

int16_t ClockSample() {
    uint32_t hundredths = HundredthsNow();
    uint32_t tenths = hundredths / 10;
    uint32_t rest = hundredths % 10;
    // 1235 hundredths give 124 tenths (123 is odd), and 1245 give 124 as well.
    if (rest > 5 || (rest == 5 && (tenths & 1))) ++tenths;  // halves go to the even tenth
    return static_cast<int16_t>(tenths % 1000);
}

void TimedPause(int16_t seconds) {
    int32_t ticks = int32_t{seconds} * 10;
    // Nobody can read the screen this pause would hold up.
    if (ticks < 1 || !Platform->PauseIsWatched()) return;
    // Counts changes of the clock sample instead of subtracting times, so the wrap at 1000 and
    // midnight do no harm. The first tick may be shorter than a tenth, and a key is looked for
    // once a tick.
    while (ticks > 0) {
        int16_t start = ClockSample();
        do Platform->Idle();
        while (ClockSample() == start);
        --ticks;
        if (Platform->KeyPressed()) ticks = 0;
    }
}

void ClearBand(int16_t top, int16_t bottom) {
    for (int16_t row = top; row <= bottom; ++row) {
        MoveTo(row, 2);
        PrintRepeated(' ', BoxInnerWidth);
    }
}

VideoMode QueryVideo() {
    VideoMode mode{};
    Platform->QueryVideo(&mode.Rows, &mode.Flags);
    return mode;
}

int16_t ScreenRows(VideoMode mode) { return mode.Rows < 2 || (mode.Flags & VideoHercules) ? 24 : mode.Rows; }

Colours NormaliseColours(Colours wanted, VideoMode mode) {
    return mode.Flags & VideoColour ? ForColour(wanted) : ForMonochrome(wanted);
}

int16_t UseColours(int16_t fore, int16_t back) {
    VideoMode mode = QueryVideo();
    Colours shown = NormaliseColours({fore, back}, mode);
    SetColours(shown.Fore, shown.Back);
    return ScreenRows(mode);
}

void DrawBanner(std::span<const std::string_view> lines) {
    // Colours and window come before ClearWindow, which blanks the window in the current colours.
    int16_t rows = UseColours(7, 0);
    SetTextWindow(static_cast<uint8_t>(rows));
    ClearWindow();
    DrawRule(1, BoxTopLeft, BoxTopRight);
    DrawRule(rows, BoxBottomLeft, BoxBottomRight);
    for (int16_t row = 2; row < rows; ++row) {
        MoveTo(row, 1);
        PrintRepeated(BoxVertical, 1);
        MoveTo(row, BoxRightColumn);
        PrintRepeated(BoxVertical, 1);
    }
    int16_t separatorRow = 0;
    // Line k goes to row k + 2, and an empty line keeps its row. For "A", "", "B" the texts are on
    // rows 2 and 4 and the rule is on row 5; with no text there is no rule. The caller must keep
    // the rule above the bottom row.
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty()) continue;
        MoveToRow(static_cast<int16_t>(k + 2));
        ShowCentred(lines[k]);
        separatorRow = static_cast<int16_t>(k + 3);
    }
    if (separatorRow != 0) DrawRule(separatorRow, BoxTeeLeft, BoxTeeRight);
}

}  // namespace panelset
