/*
 * Checks the random source and the calendar clock, both of which keep state shared by the whole
 * process. The random test seeds first, so its statistics come out the same on each run. The time
 * tests set TZ to UTC, call tzset, compare fields with known instants and then restore the zone.
 * One of them also swaps the clock behind now for a function and has to clear it again.
 */
#include "platform/runtime/LocalTime.h"
#include "platform/runtime/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using platform::runtime::LocalTime;
using platform::runtime::Random;

TEST(RandomTest, UniformInUnitIntervalAndRepeatableWhenSeeded)
{
    Random::seed(12345);
    double sum = 0;
    int buckets[10] = {};
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        double r = Random::next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
        // r is below 1, so r * 10 is below 10 and the index stays within 0 to 9; 0.73 lands in
        // bucket 7.
        ++buckets[static_cast<int>(r * 10)];
    }
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    // Each bucket expects 10000 hits and may be off by 1000.
    for (int b : buckets) EXPECT_NEAR(b, n / 10, n / 100);

    Random::seed(7);
    double a = Random::next();
    Random::seed(7);
    EXPECT_EQ(Random::next(), a);

    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        int v = Random::below(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(Random::below(0), 0);
    EXPECT_EQ(Random::below(-3), 0);
}

TEST(LocalTimeTest, CalendarFieldsInTheMachinesZone)
{
    // Pinned to UTC for known answers; the zone is put back afterwards.
    const char* previous = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = previous ? previous : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        int64_t seconds;
        int year, month, day, weekday, hour, minute, second;
    };
    // Weekdays count from Sunday as 1, so the Thursday of 1970-01-01 is 5 and a Saturday is 7.
    // Months and days also start at 1.
    const Case cases[] = {
        {0, 1970, 1, 1, 5, 0, 0, 0}, // a Thursday
        {1580515200, 2020, 2, 1, 7, 0, 0, 0}, // a Saturday
        {1709164799, 2024, 2, 28, 4, 23, 59, 59}, // Wednesday, before a leap day
        {1709251200, 2024, 3, 1, 6, 0, 0, 0}, // Friday, after it
        {1767225600 + 3 * 3600 + 4 * 60 + 5, 2026, 1, 1, 5, 3, 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        LocalTime t = LocalTime::at(c.seconds);
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.month, c.month);
        EXPECT_EQ(t.day, c.day);
        EXPECT_EQ(t.weekday, c.weekday);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.second, c.second);
        EXPECT_EQ(t.stamp, static_cast<int32_t>(c.seconds));
    }
    // Past 2038 the stamp keeps the low 32 bits, as a signed Int would.
    EXPECT_EQ(LocalTime::at(2147483648LL).stamp, INT32_MIN);
    LocalTime now = LocalTime::now();
    EXPECT_GE(now.year, 2024);
    // A variable that was not set is removed again, since an empty TZ is not the same as none.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(LocalTimeTest, NowReadsAReplacedSourceUntilItIsCleared)
{
    const char* previous = std::getenv("TZ");
    std::string saved = previous ? previous : "";
    setenv("TZ", "UTC", 1);
    tzset();
    int64_t instant = 1767225600 - 1; // 2025-12-31 23:59:59 UTC
    int reads = 0;
    // The function captures by reference, so changing instant moves the clock and reads counts the
    // calls. It must be cleared before these locals go out of scope.
    LocalTime::setSource([&] {
        ++reads;
        return instant;
    });
    LocalTime t = LocalTime::now();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(t.year, 2025);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.second, 59);
    // One second more crosses midnight into 2026.
    instant += 1;
    EXPECT_EQ(LocalTime::now().year, 2026);
    LocalTime::setSource(nullptr);
    EXPECT_GE(LocalTime::now().stamp, 1767225600) << "the computer's clock again";
    // Still two: the call after clearing did not reach the replaced source.
    EXPECT_EQ(reads, 2);
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
