// The keyboard queue and the clock that the test drives: time moves only
// when the core idles (or samples, when asked), so pauses are exact.
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_machine.h"
#include "platform/fake/fake_process.h"

namespace panelset::fake {
namespace detail {
namespace {

// Keeps the test's clock and key queue in the shared machine state. The clock is a running count
// of hundredths that goes on past midnight; it is reduced to a time of day only when read. Idling
// and sampling advance it by set steps, and that progress is what releases delayed keys.
constexpr uint64_t HundredthsPerDay = 24ull * 60 * 60 * 100;

}  // namespace

// A true answer consumes the key. Only the front of the queue is looked at, so a key behind one
// that is still waiting stays hidden even if its own time has come.
bool FakeKeyPressed() {
    ++M().KeyChecks;
    if (M().Keys.empty() || M().Keys.front().AvailableAt > M().Clock) return false;
    M().Keys.pop_front();
    return true;
}

bool FakePauseIsWatched() { return M().PauseIsWatched; }

void FakeIdle() {
    ++M().IdleCalls;
    M().Clock += M().IdleStep;
}

// Reports the time before SampleStep is added, so the first sample after SetTime gives exactly the
// time set.
void FakeGetTime(ClockTime* time) {
    if (static_cast<uint32_t>(++M().ClockSamples) > M().SampleBudget) throw FakeRunaway{};
    uint64_t now = M().Clock % HundredthsPerDay;
    time->Hour = static_cast<uint8_t>(now / 360000);
    time->Minute = static_cast<uint8_t>(now / 6000 % 60);
    time->Second = static_cast<uint8_t>(now / 100 % 60);
    time->Hundredths = static_cast<uint8_t>(now % 100);
    M().Clock += M().SampleStep;
}

void FakeGetDate(CalendarDate* date) { *date = M().Date; }

}  // namespace detail

using namespace detail;

void PushKey() { M().Keys.push_back({0}); }
// The deadline uses the unwrapped clock, so it survives midnight: 20 hundredths after 8,639,990 is
// 8,640,010, not 10.
void PushKeyAfter(uint32_t hundredths) { M().Keys.push_back({M().Clock + hundredths}); }
int PendingKeys() { return static_cast<int>(M().Keys.size()); }
int KeyChecks() { return M().KeyChecks; }
void SetPauseIsWatched(bool watched) { M().PauseIsWatched = watched; }

void SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
    M().Clock = ((hour * 60ull + minute) * 60 + second) * 100 + hundredths;
}

uint32_t TimeInHundredths() { return static_cast<uint32_t>(M().Clock % HundredthsPerDay); }
void SetIdleStep(uint32_t hundredths) { M().IdleStep = hundredths; }
void SetSampleStep(uint32_t hundredths) { M().SampleStep = hundredths; }
int IdleCalls() { return M().IdleCalls; }
int ClockSamples() { return M().ClockSamples; }
void SetSampleBudget(uint32_t samples) { M().SampleBudget = samples; }
void SetDate(uint16_t year, uint8_t month, uint8_t day) { M().Date = {year, month, day}; }

}  // namespace panelset::fake
