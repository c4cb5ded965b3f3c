// The screen helpers the driver and the fatal path draw with.  They take
// their inputs from ProgramState fields that the caller sets just before:
//   ShowCentred       MessageLine, on the cursor's row
//   TimedPause        PauseSeconds
//   ClearBand         BandTop, BandBottom
//   NormaliseColours  ForeColour, BackColour
//   DrawBanner        BannerLines
#pragma once

#include <cstdint>

namespace panelset {

constexpr uint8_t MessageLimit = 76;

void ShowCentred();
void TimedPause();
void ClearBand();
void QueryVideo();
void NormaliseColours();
void DrawBanner();
// Sets ForeColour/BackColour and applies them through NormaliseColours.
void UseColours(int16_t fore, int16_t back);
// A clock sample: tenths of a second since midnight, modulo 1000.
int16_t ClockSample();

}  // namespace panelset
