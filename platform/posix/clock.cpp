/*
 * Samples the host's real-time clock and splits the reading into calendar and clock fields, in
 * local time or in UTC, and provides the short sleep for loops that wait on the clock.
 */
#include "platform/posix/clock.h"

#include <ctime>

#include "platform/native/screen.h"

namespace panelset::posix {
namespace {

struct LocalNow {
    std::tm Calendar;
    long Nanoseconds;
};

// The calendar fields and the nanoseconds come from one reading, so the fraction belongs to the
// second beside it.
LocalNow Now() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    LocalNow local{};
    localtime_r(&now.tv_sec, &local.Calendar);
    local.Nanoseconds = now.tv_nsec;
    return local;
}

}  // namespace

void GetTime(ClockTime* time) {
    const LocalNow now = Now();
    time->Hour = static_cast<uint8_t>(now.Calendar.tm_hour);
    time->Minute = static_cast<uint8_t>(now.Calendar.tm_min);
    // A leap second shows as second 59 again, as a PC clock would.
    time->Second = static_cast<uint8_t>(now.Calendar.tm_sec > 59 ? 59 : now.Calendar.tm_sec);
    // Whole hundredths, rounded down: 987654321 ns gives 98, and 999999999 gives 99, never 100.
    time->Hundredths = static_cast<uint8_t>(now.Nanoseconds / 10000000);
}

void GetDate(CalendarDate* date) {
    const LocalNow now = Now();
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    date->Year = static_cast<uint16_t>(now.Calendar.tm_year + 1900);
    date->Month = static_cast<uint8_t>(now.Calendar.tm_mon + 1);
    date->Day = static_cast<uint8_t>(now.Calendar.tm_mday);
}

// One reading fills both structures, so date and time agree across midnight; GetDate and GetTime
// each take their own.
void GetUniversalTime(CalendarDate* date, ClockTime* time) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    date->Year = static_cast<uint16_t>(utc.tm_year + 1900);
    date->Month = static_cast<uint8_t>(utc.tm_mon + 1);
    date->Day = static_cast<uint8_t>(utc.tm_mday);
    time->Hour = static_cast<uint8_t>(utc.tm_hour);
    time->Minute = static_cast<uint8_t>(utc.tm_min);
    time->Second = static_cast<uint8_t>(utc.tm_sec > 59 ? 59 : utc.tm_sec);
    time->Hundredths = static_cast<uint8_t>(now.tv_nsec / 10000000);
}

void Idle() {
    native::FlushScreen();
    struct timespec rest {
        0, 10 * 1000 * 1000
    };
    // A caught signal ends the sleep early, and the remainder is not slept.
    nanosleep(&rest, nullptr);
}

}  // namespace panelset::posix
