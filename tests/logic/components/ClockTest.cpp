/*
 * Signals the clock and calendar nodes by hand with both of their surroundings replaced: a time
 * source that returns `now` and counts its readings, and the time zone of the process. playClocks
 * wires the outputs to tagged probes, so values are checked per tag and the order across tags
 * through tags(). Records pile up until seen() is cleared, which lets one test compare two
 * signals. The zone is shared by the whole process, so TearDown has to put it back.
 */
#include "logic/components/Clock.h"

#include "logic/components/Calendar.h"
#include "logic/components/PlayFixture.h"

#include <cstdlib>
#include <ctime>

// The clock and the calendar on a fixed instant in a fixed time zone.

using namespace playtest;

namespace {

constexpr int CLOCK_HERO = 1;
// 2026-12-27 22:59:59 UTC, a Sunday: 23:59:59 in a zone one hour east of UTC.
constexpr int64_t INSTANT = 1798412399;

class ClockAndCalendar : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        const char* zone = std::getenv("TZ");
        // Copied into a string because setenv may invalidate the pointer from getenv. An empty
        // optional means the variable was not set, which differs from being set to nothing. In the
        // zone string that follows, POSIX counts west as positive, so "-1" is one hour east, and
        // without a second name there is no summer time.
        _savedZone = zone ? std::optional<std::string>(zone) : std::nullopt;
        ::setenv("TZ", "CET-1", 1);
        ::tzset();
        // The lambda reads the members at call time, so a test changes the time just by assigning
        // `now`.
        platform::runtime::LocalTime::setSource([this] {
            ++reads;
            return now;
        });
    }
    void TearDown() override
    {
        // An unset variable is removed again and not left empty; tzset then makes the C library
        // take up the change.
        if (_savedZone)
            ::setenv("TZ", _savedZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        PlayTest::TearDown();
    }
    // A Clock and a Calendar fed by nothing (the test signals them), each output to its own Probe; a second
    // Clock hangs on the first one's "hour".
    void playClocks()
    {
        Value nodes = Value::array({node("logic.components.Clock", "clock"), node("logic.components.Calendar", "cal"),
                                    node("logic.components.Clock", "inner")});
        // Comes ahead of the link from the same output to the "hour" probe, which the loop adds
        // later.
        Value links = Value::array({link("clock", 0, "inner", 0)});
        const char* clockTags[] = {"hour", "minute", "second", "stamp"};
        const char* calendarTags[] = {"year", "month", "date", "day"};
        for (int i = 0; i < 4; ++i) {
            nodes.push_back(node("test.Probe", clockTags[i], {{"tag", clockTags[i]}}));
            links.push_back(link("clock", i, clockTags[i], 0));
            nodes.push_back(node("test.Probe", calendarTags[i], {{"tag", calendarTags[i]}}));
            links.push_back(link("cal", i, calendarTags[i], 0));
            // The prefix keeps the inner clock's records apart, so values("hour") returns only the
            // outer clock's.
            std::string inner = std::string("inner ") + clockTags[i];
            nodes.push_back(node("test.Probe", "i" + std::to_string(i), {{"tag", inner}}));
            links.push_back(link("inner", i, "i" + std::to_string(i), 0));
        }
        play({{CLOCK_HERO, "Hero", graph(nodes, links)}}, {{31, "Only", {{101, CLOCK_HERO, 1, 1}}}});
    }
    std::vector<std::string> tags() const
    {
        std::vector<std::string> out;
        for (const auto& s : seen()) out.push_back(s.tag);
        return out;
    }

    int64_t now = INSTANT;
    int reads = 0;

private:
    std::optional<std::string> _savedZone;
};

} // namespace

TEST_F(ClockAndCalendar, OneReadingGivesTheLocalTimeAndEachChainEndsBeforeTheNextOutput)
{
    playClocks();
    // Cleared after the level has started, so that only readings caused by the signal count.
    reads = 0;
    nodeOf<logic::components::Clock>(CLOCK_HERO, "clock")->evaluate(entity(101), 77, 0);
    EXPECT_EQ(values("hour"), std::vector<int>{23});
    EXPECT_EQ(values("minute"), std::vector<int>{59});
    EXPECT_EQ(values("second"), std::vector<int>{59});
    // The instant still fits a 32-bit int, whose largest value is 2147483647.
    EXPECT_EQ(values("stamp"), std::vector<int>{int(INSTANT)});
    EXPECT_EQ(reads, 2) << "one reading per signal: the clock's and the inner clock's";
    // Outputs run depth first: the inner clock, hanging on "hour", fires all four of its own
    // before "minute" follows. The "hour" probe is expected ahead of the inner clock although its
    // link was added later.
    EXPECT_EQ(tags(), (std::vector<std::string>{"hour", "inner hour", "inner minute", "inner second", "inner stamp",
                                                "minute", "second", "stamp"}));
}

TEST_F(ClockAndCalendar, StampsOfSignalsOneSecondApartDifferByOne)
{
    playClocks();
    auto clock = nodeOf<logic::components::Clock>(CLOCK_HERO, "clock");
    clock->evaluate(entity(101), 0, 0);
    // One second takes 23:59:59 to 00:00:00, so hour and minute wrap to 0 while the stamp just
    // grows by one.
    now += 1;
    clock->evaluate(entity(101), 0, 0);
    auto stamps = values("stamp");
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[1] - stamps[0], 1);
    EXPECT_EQ(values("hour"), (std::vector<int>{23, 0}));
    EXPECT_EQ(values("minute"), (std::vector<int>{59, 0}));
}

TEST_F(ClockAndCalendar, CalendarCountsMonthsFromOneAndWeekdaysFromSunday)
{
    playClocks();
    struct Case {
        int64_t instant;
        int year, month, date, day;
    };
    // Instants are UTC and the expected fields local: 1767225600 - 3600 is 23:00 UTC on the last
    // day of 2025, already the new year one hour east. Weekdays run from Sunday = 1 to Saturday =
    // 7.
    const Case cases[] = {
        {INSTANT, 2026, 12, 27, 1}, // Sunday in December
        {INSTANT + 1, 2026, 12, 28, 2}, // one second later it is Monday there
        {1767225600 - 3600, 2026, 1, 1, 5}, // New Year 00:00 there (Thursday)
        {1798844400, 2027, 1, 2, 7}, // a Saturday
    };
    auto calendar = nodeOf<logic::components::Calendar>(CLOCK_HERO, "cal");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instant);
        // Without this the records of earlier cases would remain and the one-element comparisons
        // would fail.
        seen().clear();
        now = c.instant;
        calendar->evaluate(entity(101), 0, 0);
        EXPECT_EQ(values("year"), std::vector<int>{c.year});
        EXPECT_EQ(values("month"), std::vector<int>{c.month});
        EXPECT_EQ(values("date"), std::vector<int>{c.date});
        EXPECT_EQ(values("day"), std::vector<int>{c.day});
    }
}
