/*
 * Reads the Windows clock into the program's own date and time structures, and lets a waiting loop
 * rest between looks.
 */
#include "platform/native/screen.h"
#include "platform/win32/backend.h"

namespace panelset::win32 {

void GetTime(ClockTime* time) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    time->Hour = static_cast<uint8_t>(now.wHour);
    time->Minute = static_cast<uint8_t>(now.wMinute);
    time->Second = static_cast<uint8_t>(now.wSecond);
    // Milliseconds run from 0 to 999, so this cuts down to 0 to 99: 987 gives 98.
    time->Hundredths = static_cast<uint8_t>(now.wMilliseconds / 10);
}

void GetDate(CalendarDate* date) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    date->Year = now.wYear;
    date->Month = static_cast<uint8_t>(now.wMonth);
    date->Day = static_cast<uint8_t>(now.wDay);
}

void GetUniversalTime(CalendarDate* date, ClockTime* time) {
    SYSTEMTIME now;
    // One reading fills both structures, so date and time agree even at midnight.
    GetSystemTime(&now);
    date->Year = now.wYear;
    date->Month = static_cast<uint8_t>(now.wMonth);
    date->Day = static_cast<uint8_t>(now.wDay);
    time->Hour = static_cast<uint8_t>(now.wHour);
    time->Minute = static_cast<uint8_t>(now.wMinute);
    time->Second = static_cast<uint8_t>(now.wSecond);
    time->Hundredths = static_cast<uint8_t>(now.wMilliseconds / 10);
}

void Idle() {
    // Drawn output must be visible before the thread sleeps.
    native::FlushScreen();
    Sleep(10);
}

}  // namespace panelset::win32
