#pragma once
// A repeating or limited timer on the loop thread. It sends "timer" on each tick and, when its repeat count is
// reached, "timerComplete" (both TimerEvents, on itself). While running it keeps itself alive when it is
// shared-owned (create()), so a started timer completes even if its creator drops it; stop() lets it go.
// A timer given an owner holds it weakly and stops, without another tick, once the owner is gone: a widget's
// repeat timer ends with the widget.

#include "platform/app/Scheduler.h"
#include "platform/events/EventDispatcher.h"
#include "platform/runtime/WeakRef.h"

#include <memory>

namespace platform::app {

class Timer : public events::EventDispatcher {
public:
    // `delayMs` between ticks (Clock milliseconds); `repeatCount` 0 = until stopped.
    static std::shared_ptr<Timer> create(double delayMs, int repeatCount = 0);
    // The same, tied to `owner` (see setOwner).
    static std::shared_ptr<Timer> create(double delayMs, int repeatCount, std::weak_ptr<const void> owner);
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    // Starts ticking `delay` ms from now; does nothing while running.
    void start();
    // Stops ticking; the count stays.
    void stop();
    // Stops and sets the count back to 0.
    void reset();

    double delay() const { return _delay; }
    // A new delay while running restarts the wait from now. Negative or non-finite values are refused.
    void setDelay(double delayMs);
    int repeatCount() const { return _repeatCount; }
    // A running timer whose count already reached the new limit stops.
    void setRepeatCount(int count);
    int currentCount() const { return _currentCount; }
    bool running() const { return _running; }

    // Ties the timer to `owner`: once that object is gone the timer stops at its next due time, without a tick.
    // An empty weak_ptr unties it.
    void setOwner(std::weak_ptr<const void> owner);
    // False once a timer tied to an owner has lost it.
    bool hasOwner() const { return !_owner.isGuarded() || !_owner.expired(); }

private:
    friend class Scheduler;
    // Called by the scheduler when the tick is due.
    void tick(int64_t nowMs);
    void release();

    double _delay;
    int _repeatCount;
    int _currentCount = 0;
    bool _running = false;
    double _nextDue = 0; // Clock ms of the next tick
    uint64_t _sequence = 0; // order among things due at the same time
    std::shared_ptr<Scheduler::TimerEntry> _entry;
    std::shared_ptr<Timer> _keepAlive; // self while running (shared-owned timers only)
    runtime::WeakRef<const void> _owner;
    // Cleared by the destructor: a timer owned by value may be destroyed by one of its own listeners.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace platform::app
