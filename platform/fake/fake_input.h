// The fake machine's keyboard and clock, both driven by the test.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace panelset::fake {

// A key that is available at once.
void PushKey();
// A key that becomes available once the clock has run `hundredths` past the
// moment of this call.
void PushKeyAfter(uint32_t hundredths);
int PendingKeys();
int KeyChecks();
void SetPauseIsWatched(bool watched);

// The time of day, in hundredths of a second since midnight.
void SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);
uint32_t TimeInHundredths();
// How far the clock runs on each Idle, and on each clock sample (0 by
// default: only Idle moves time, as a real machine's time moves while it idles).
void SetIdleStep(uint32_t hundredths);
void SetSampleStep(uint32_t hundredths);
int IdleCalls();
int ClockSamples();
// A run that takes more clock samples than this is stuck in a loop: the fake
// ends it with FakeRunaway.
void SetSampleBudget(uint32_t samples);

void SetDate(uint16_t year, uint8_t month, uint8_t day);

}  // namespace panelset::fake
