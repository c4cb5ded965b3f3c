/*
 * Asks DOS for the time and date through int 21h and unpacks the registers into the caller's
 * structure.
 */
#include "platform/msdos/dos_calls.h"
#include "platform/msdos/dos_platform.h"

namespace panelset::dos {

void GetTime(ClockTime* time) {
    Registers r{};
    r.ax = 0x2C00;
    CallDos(r);
    // CH is the hour and CL the minute: CX 0x0D05 gives 13:05.
    time->Hour = static_cast<uint8_t>(r.cx >> 8);
    time->Minute = static_cast<uint8_t>(r.cx);
    time->Second = static_cast<uint8_t>(r.dx >> 8);
    time->Hundredths = static_cast<uint8_t>(r.dx);
}

void GetDate(CalendarDate* date) {
    Registers r{};
    r.ax = 0x2A00;
    CallDos(r);
    date->Year = r.cx;
    date->Month = static_cast<uint8_t>(r.dx >> 8);
    date->Day = static_cast<uint8_t>(r.dx);
}

}  // namespace panelset::dos
