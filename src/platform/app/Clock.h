#pragma once
// The program's millisecond clock. In a normal run it is SDL's tick counter (monotonic, milliseconds since SDL
// was initialised); a headless application switches it to a manual clock that only its step() advances, so tests
// never wait for real time.

#include <cstdint>

namespace platform::app {

class Clock {
public:
    // Milliseconds since program start; never goes back. Saturates at INT32_MAX (after about 24 days).
    static int getTimer();
    // The same reading without the 32-bit cut, for the loop's own bookkeeping.
    static int64_t nowMs();

    // Wall clock: milliseconds since 1970-01-01 00:00 UTC (not monotonic; for stamps and names only).
    static int64_t wallTimeMs();

    // Switches to a manual clock that starts at `startMs` and moves only through advanceManual/setManual.
    static void useManualClock(int64_t startMs = 0);
    // Back to SDL's ticks.
    static void useRealClock();
    static bool isManual();
    // Moves the manual clock forward; a negative amount is ignored, so the clock never goes back.
    static void advanceManual(int64_t ms);
    // Sets the manual clock; a value before the current reading is ignored for the same reason.
    static void setManual(int64_t ms);
};

} // namespace platform::app
