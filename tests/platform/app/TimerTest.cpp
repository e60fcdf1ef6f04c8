// Timers and delayed calls driven directly through the scheduler on the manual clock.
#include "platform/app/Timer.h"

#include "platform/app/Clock.h"
#include "platform/app/Scheduler.h"
#include "platform/events/TimerEvent.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using platform::app::Clock;
using platform::app::Scheduler;
using platform::app::Timer;
using platform::events::Event;
using platform::events::Listener;
using platform::events::TimerEvent;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::useManualClock(0);
        Scheduler::clear();
    }
    void TearDown() override
    {
        Scheduler::clear();
        Clock::useRealClock();
    }

    // Moves the clock to `ms` and runs what is due there, as one loop iteration would.
    void runAt(int64_t ms)
    {
        Clock::setManual(ms);
        Scheduler::runDue(ms);
    }

    // Runs one iteration at every millisecond up to `ms` (a loop that never falls behind).
    void runEveryMsUntil(int64_t ms)
    {
        for (int64_t t = Clock::nowMs() + 1; t <= ms; ++t) runAt(t);
    }

    // "timer@100", "timerComplete@300", in order of delivery.
    static void record(Timer& timer, std::vector<std::string>& log)
    {
        for (const std::string* type : {&TimerEvent::TIMER, &TimerEvent::TIMER_COMPLETE}) {
            timer.addEventListener(*type, Listener::function([&log, type](Event&) {
                log.push_back(*type + "@" + std::to_string(Clock::getTimer()));
            }));
        }
    }
};

TEST_F(SchedulerTest, TimersTickOnTheirOwnRhythmAndCompleteAfterTheLastTick)
{
    struct Case {
        const char* name;
        double delay;
        int repeatCount;
        int64_t until;
        std::vector<std::string> expected;
        int finalCount;
        bool stillRunning;
    };
    const Case cases[] = {
        {"limited", 100, 3, 1000, {"timer@100", "timer@200", "timer@300", "timerComplete@300"}, 3, false},
        {"single", 1000, 1, 5000, {"timer@1000", "timerComplete@1000"}, 1, false},
        {"unlimited", 250, 0, 1000, {"timer@250", "timer@500", "timer@750", "timer@1000"}, 4, true},
        {"zero delay waits an iteration", 0, 3, 10, {"timer@1", "timer@2", "timer@3", "timerComplete@3"}, 3, false},
        {"fractional delay keeps its rhythm",
         16.5,
         3,
         100,
         {"timer@17", "timer@33", "timer@50", "timerComplete@50"},
         3,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto timer = Timer::create(c.delay, c.repeatCount);
        std::vector<std::string> log;
        record(*timer, log);
        timer->start();
        runEveryMsUntil(c.until);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(timer->currentCount(), c.finalCount);
        EXPECT_EQ(timer->running(), c.stillRunning);
    }
}

TEST_F(SchedulerTest, ALateLoopGetsOneTickNotABurst)
{
    auto timer = Timer::create(10, 0);
    std::vector<std::string> log;
    record(*timer, log);
    timer->start();
    runAt(35); // three delays passed, one tick
    runAt(36);
    runAt(44);
    runAt(45); // next tick a full delay after the late one
    EXPECT_EQ(log, (std::vector<std::string>{"timer@35", "timer@45"}));
}

TEST_F(SchedulerTest, ResetStopAndDelayChanges)
{
    auto timer = Timer::create(100, 2);
    std::vector<std::string> log;
    record(*timer, log);
    timer->start();
    runEveryMsUntil(150);
    timer->stop();
    EXPECT_FALSE(timer->running());
    EXPECT_EQ(timer->currentCount(), 1);
    runEveryMsUntil(400); // stopped: nothing
    timer->start(); // count kept: one tick left
    runEveryMsUntil(600);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@100", "timer@500", "timerComplete@500"}));

    // reset() zeroes the count, so the timer runs its full course again from the next start.
    log.clear();
    timer->reset();
    EXPECT_EQ(timer->currentCount(), 0);
    timer->start();
    runEveryMsUntil(650);
    timer->setDelay(300); // restarts the wait from now (650)
    runEveryMsUntil(1300);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@950", "timer@1250", "timerComplete@1250"}));

    // A lower repeat count than the ticks already made stops a running timer at once.
    auto unlimited = Timer::create(10);
    unlimited->start();
    runEveryMsUntil(1330);
    EXPECT_EQ(unlimited->currentCount(), 3);
    unlimited->setRepeatCount(2);
    EXPECT_FALSE(unlimited->running());
}

TEST_F(SchedulerTest, BadDelaysAreRefusedAndLogged)
{
    testsupport::LogCapture logs;
    Timer negative(-5, 1);
    EXPECT_EQ(negative.delay(), 0);
    Timer timer(100, 1);
    timer.setDelay(std::numeric_limits<double>::quiet_NaN());
    timer.setDelay(-1);
    EXPECT_EQ(timer.delay(), 100);
    EXPECT_EQ(logs.lines().size(), 3u);
}

TEST_F(SchedulerTest, ListenersMayStopRestartOrDropTheirTimer)
{
    // Restarted from its own "timer" handler on the last tick: not complete.
    auto restarted = Timer::create(10, 1);
    std::vector<std::string> log;
    record(*restarted, log);
    int restarts = 0;
    restarted->addEventListener(TimerEvent::TIMER, Listener::function([&](Event&) {
                                    if (restarts++ == 0) {
                                        restarted->reset();
                                        restarted->start();
                                    }
                                }));
    restarted->start();
    runEveryMsUntil(40);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@10", "timer@20", "timerComplete@20"}));

    // A started timer whose creator let go of it still runs to completion.
    std::vector<std::string> orphanLog;
    {
        auto orphan = Timer::create(5, 2);
        record(*orphan, orphanLog);
        orphan->start();
    }
    runEveryMsUntil(60);
    EXPECT_EQ(orphanLog, (std::vector<std::string>{"timer@45", "timer@50", "timerComplete@50"}));
    EXPECT_EQ(Scheduler::runningTimers(), 0u);

    // A timer owned by value and destroyed while running is simply gone; one listener destroying another
    // timer due in the same iteration must not make the scheduler touch it.
    auto owned = std::make_unique<Timer>(10, 0);
    auto killer = Timer::create(10, 1);
    killer->addEventListener(TimerEvent::TIMER, Listener::function([&](Event&) { owned.reset(); }));
    killer->start();
    owned->start();
    runEveryMsUntil(100);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(Scheduler::runningTimers(), 0u);

    // A timer owned by value and destroyed by its own last "timer" listener.
    auto self = std::make_unique<Timer>(10, 1);
    int completes = 0;
    self->addEventListener(TimerEvent::TIMER, Listener::function([&](Event&) { self.reset(); }));
    self->addEventListener(TimerEvent::TIMER_COMPLETE, Listener::function([&](Event&) { ++completes; }));
    self->start();
    runEveryMsUntil(150);
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(completes, 0);
}

TEST_F(SchedulerTest, DelayedCallsRunOnceInDueOrder)
{
    std::vector<std::string> order;
    Scheduler::delay([&] { order.push_back("b@" + std::to_string(Clock::getTimer())); }, 20);
    Scheduler::delay([&] { order.push_back("a@" + std::to_string(Clock::getTimer())); }, 10);
    Scheduler::delay([&] { order.push_back("c@" + std::to_string(Clock::getTimer())); }, 20);
    Scheduler::delay(
        [&] {
            order.push_back("d@" + std::to_string(Clock::getTimer()));
            // Scheduled from a callback with no delay: the next iteration, never this one.
            Scheduler::delay([&] { order.push_back("e@" + std::to_string(Clock::getTimer())); }, 0);
        },
        30);
    EXPECT_EQ(Scheduler::nextDueMs(), 10);
    runAt(25); // a and both 20 ms calls are due; a first, then b before c (order of scheduling)
    runAt(30);
    EXPECT_EQ(Scheduler::nextDueMs(), 31);
    runAt(30 + 1);
    runAt(100);
    EXPECT_EQ(order, (std::vector<std::string>{"a@25", "b@25", "c@25", "d@30", "e@31"}));
    EXPECT_EQ(Scheduler::pendingCalls(), 0u);
    EXPECT_FALSE(Scheduler::nextDueMs().has_value());
}

TEST_F(SchedulerTest, ADelayedCallTiedToAnObjectIsDroppedWithIt)
{
    int calls = 0;
    auto owner = std::make_shared<int>(1);
    Scheduler::delay([&] { ++calls; }, 5, owner);
    auto survivor = std::make_shared<int>(2);
    Scheduler::delay([&] { calls += 10; }, 5, survivor);
    owner.reset();
    runAt(5);
    EXPECT_EQ(calls, 10);
}

TEST_F(SchedulerTest, ATimerWhoseOwnerIsGoneStopsWithoutAnotherTick)
{
    std::vector<std::string> log;
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<Timer> watch;
    {
        auto timer = Timer::create(100, 0, owner);
        record(*timer, log);
        timer->start();
        watch = timer;
    } // the creator lets go: the running timer keeps itself, as long as its owner lives
    runAt(100);
    runAt(200);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@100", "timer@200"}));
    owner.reset();
    runAt(300);
    runAt(400);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@100", "timer@200"}));
    EXPECT_EQ(Scheduler::runningTimers(), 0u);
    EXPECT_TRUE(watch.expired()); // stopped, it let itself go
    EXPECT_FALSE(Scheduler::nextDueMs().has_value());

    // An owner-less timer still runs on its own, and one tied later stops with that owner.
    auto free = Timer::create(50);
    free->start();
    auto later = std::make_shared<int>(1);
    free->setOwner(later);
    runAt(450);
    EXPECT_EQ(free->currentCount(), 1);
    later.reset();
    runAt(500);
    EXPECT_FALSE(free->running());
    EXPECT_EQ(free->currentCount(), 1);
}

TEST_F(SchedulerTest, TimersAndCallsDueTogetherRunInScheduleOrder)
{
    std::vector<std::string> order;
    auto timer = Timer::create(10, 1);
    timer->addEventListener(TimerEvent::TIMER, Listener::function([&](Event&) { order.push_back("timer"); }));
    Scheduler::delay([&] { order.push_back("early call"); }, 10);
    timer->start();
    Scheduler::delay([&] { order.push_back("late call"); }, 10);
    runAt(10);
    EXPECT_EQ(order, (std::vector<std::string>{"early call", "timer", "late call"}));
}

TEST(ClockTest, ManualClockNeverGoesBack)
{
    Clock::useManualClock(100);
    EXPECT_EQ(Clock::getTimer(), 100);
    Clock::advanceManual(-50);
    Clock::setManual(20);
    EXPECT_EQ(Clock::getTimer(), 100);
    Clock::advanceManual(5);
    Clock::setManual(1000);
    EXPECT_EQ(Clock::getTimer(), 1000);
    Clock::setManual(int64_t{1} << 40); // far beyond 32 bits: the Int reading saturates
    EXPECT_EQ(Clock::getTimer(), 2147483647);
    Clock::useRealClock();
    EXPECT_FALSE(Clock::isManual());
    // Wall time is milliseconds since 1970: well after 2020-01-01.
    EXPECT_GT(Clock::wallTimeMs(), 1577836800000LL);
}

} // namespace
