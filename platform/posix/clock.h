// Local time of day and date, and the short rest between clock samples.
#pragma once

#include "platform/platform.h"

namespace panelset::posix {

void GetTime(ClockTime* time);
void GetDate(CalendarDate* date);
void GetUniversalTime(CalendarDate* date, ClockTime* time);
// About 10 ms: a pause that samples the clock in a loop then costs next to
// nothing, while a tenth of a second is still measured closely.
void Idle();

}  // namespace panelset::posix
