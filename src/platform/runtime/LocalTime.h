#pragma once
// One reading of the local calendar and clock, as the program's clock and calendar signals show it.

#include <cstdint>
#include <functional>

namespace platform::runtime {

struct LocalTime {
    int year = 1970;
    int month = 1; // 1-12
    int day = 1; // day of the month, 1-31
    int weekday = 5; // Sunday = 1 ... Saturday = 7
    int hour = 0; // 0-23
    int minute = 0;
    int second = 0;
    int32_t stamp = 0; // whole seconds since 1970-01-01 00:00 UTC, cut to 32 signed bits

    // Seconds since 1970 UTC: what now() reads.
    using Source = std::function<int64_t()>;

    // Now, in the machine's time zone (from the source when one is set).
    static LocalTime now();
    // Replaces the clock now() reads (tests fix the instant); empty restores the computer's clock.
    static void setSource(Source source);
    // The given instant (seconds since 1970 UTC) in the machine's time zone.
    static LocalTime at(int64_t secondsSince1970);
};

} // namespace platform::runtime
