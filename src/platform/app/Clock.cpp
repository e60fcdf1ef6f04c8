/*
 * Answers time readings from SDL's ticks or from a stored number, chosen by one flag in state that
 * the methods share.
 */
#include "platform/app/Clock.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace platform::app {

namespace {
struct ClockState {
    bool manual = false;
    int64_t manualMs = 0;
};

ClockState& state()
{
    static ClockState s;
    return s;
}
} // namespace

int64_t Clock::nowMs()
{
    auto& s = state();
    if (s.manual) return s.manualMs;
    return static_cast<int64_t>(SDL_GetTicks64());
}

int Clock::getTimer()
{
    // The cut comes before the cast, so 2147483648 gives 2147483647 instead of a negative number.
    return static_cast<int>(std::min<int64_t>(nowMs(), INT_MAX));
}

int64_t Clock::wallTimeMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::useManualClock(int64_t startMs)
{
    auto& s = state();
    s.manual = true;
    // Assigned directly, unlike in setManual, so a new manual clock may start below the previous
    // reading; -5 becomes 0.
    s.manualMs = std::max<int64_t>(startMs, 0);
}

void Clock::useRealClock()
{
    state().manual = false;
}

bool Clock::isManual()
{
    return state().manual;
}

void Clock::advanceManual(int64_t ms)
{
    if (ms > 0) state().manualMs += ms;
}

void Clock::setManual(int64_t ms)
{
    auto& s = state();
    if (ms > s.manualMs) s.manualMs = ms;
}

} // namespace platform::app
