// The screen helpers the driver and the fatal path draw with.  Each takes
// what it draws or waits for as its parameters.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace panelset {

constexpr uint8_t MessageLimit = 76;

// The text, cut to MessageLimit, centred on the cursor's row.
void ShowCentred(std::string_view text);
// Waits `seconds` in tenths of a second, ended early by a key; returns at
// once where nobody watches the screen.
void TimedPause(int16_t seconds);
// Blanks columns 2 to 78 of rows `top` to `bottom`.
void ClearBand(int16_t top, int16_t bottom);

// What the display says of itself: its rows (below 2 when it cannot tell)
// and VideoFlagBits.
struct VideoMode {
    int16_t Rows;
    uint16_t Flags;
};
VideoMode QueryVideo();
// The rows the program draws on: the reported count, or 24 where it cannot
// be told or a Hercules card is there.
int16_t ScreenRows(VideoMode mode);

// The colours the display can show for the ones asked for.
struct Colours {
    int16_t Fore, Back;
};
Colours NormaliseColours(Colours wanted, VideoMode mode);
// Normalises the colours for the display in use and makes them current;
// returns the rows the program draws on.
int16_t UseColours(int16_t fore, int16_t back);

// The frame over the whole screen with the non-empty lines centred on
// rows 2 onwards and a rule below the last one.
void DrawBanner(std::span<const std::string_view> lines);
// A clock sample: tenths of a second since midnight, modulo 1000.
int16_t ClockSample();

}  // namespace panelset
