#pragma once
// Runs running Timers and delayed calls on the loop thread. The main loop calls runDue() once per iteration
// with the clock's reading; everything due then runs in order of due time (ties: in order of scheduling), and
// each timer ticks at most once per iteration, so a late loop never sends a burst of catch-up ticks.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform::app {

class Timer;

class Scheduler {
public:
    // Calls `fn` once on the loop thread, `ms` milliseconds of Clock time from now (at least 1: a call made
    // from a callback never runs inside the iteration that scheduled it). With a non-empty `life` the call is
    // dropped when life's object is gone by then.
    static void delay(std::function<void()> fn, double ms, std::weak_ptr<const void> life = {});

    // Runs every timer tick and delayed call due at `nowMs`. Returns how many ran.
    static size_t runDue(int64_t nowMs);

    // The earliest time something is due, if anything is scheduled.
    static std::optional<int64_t> nextDueMs();

    // Delayed calls still waiting, and running timers (for tests and diagnostics).
    static size_t pendingCalls();
    static size_t runningTimers();

    // Drops every waiting call and stops every timer (a new application starts from nothing).
    static void clear();

    // The scheduler's link to one running timer (internal to Timer and Scheduler): the timer clears it when it
    // stops or is destroyed, so a walk over a snapshot never touches a timer that a callback destroyed.
    struct TimerEntry {
        Timer* timer = nullptr;
    };

private:
    friend class Timer;
    static std::shared_ptr<TimerEntry> addTimer(Timer* timer);
    static uint64_t nextSequence();
};

} // namespace platform::app
