#include "platform/app/Timer.h"

#include "platform/app/Clock.h"
#include "platform/events/TimerEvent.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <cmath>

namespace platform::app {

namespace {
double validDelay(double delayMs)
{
    if (std::isfinite(delayMs) && delayMs >= 0) return delayMs;
    QLOG("ERROR: timer delay must be a finite number of milliseconds >= 0; 0 used");
    return 0;
}
} // namespace

std::shared_ptr<Timer> Timer::create(double delayMs, int repeatCount)
{
    return std::make_shared<Timer>(delayMs, repeatCount);
}

std::shared_ptr<Timer> Timer::create(double delayMs, int repeatCount, std::weak_ptr<const void> owner)
{
    auto timer = create(delayMs, repeatCount);
    timer->setOwner(std::move(owner));
    return timer;
}

void Timer::setOwner(std::weak_ptr<const void> owner)
{
    _owner = runtime::WeakRef<const void>::tiedTo(std::move(owner));
}

Timer::Timer(double delayMs, int repeatCount) : _delay(validDelay(delayMs)), _repeatCount(std::max(repeatCount, 0)) { }

Timer::~Timer()
{
    *_alive = false;
    if (_entry) _entry->timer = nullptr;
}

void Timer::start()
{
    if (_running) return;
    _running = true;
    // A delay of 0 still waits for the next loop iteration.
    _nextDue = static_cast<double>(Clock::nowMs()) + std::max(_delay, 1.0);
    _sequence = Scheduler::nextSequence();
    if (_entry) _entry->timer = nullptr;
    _entry = Scheduler::addTimer(this);
    _keepAlive = std::static_pointer_cast<Timer>(weak_from_this().lock());
}

void Timer::stop()
{
    if (!_running) return;
    _running = false;
    release();
}

void Timer::reset()
{
    _currentCount = 0;
    stop();
}

void Timer::setDelay(double delayMs)
{
    if (!std::isfinite(delayMs) || delayMs < 0) {
        QLOG("ERROR: timer delay must be a finite number of milliseconds >= 0; kept ", _delay);
        return;
    }
    _delay = delayMs;
    if (_running) _nextDue = static_cast<double>(Clock::nowMs()) + std::max(_delay, 1.0);
}

void Timer::setRepeatCount(int count)
{
    _repeatCount = std::max(count, 0);
    if (_running && _repeatCount > 0 && _currentCount >= _repeatCount) stop();
}

void Timer::tick(int64_t nowMs)
{
    ++_currentCount;
    // The next tick keeps the timer's own rhythm; when the loop fell behind it waits a full delay from now
    // instead of firing again at once.
    double step = std::max(_delay, 1.0);
    _nextDue += step;
    if (_nextDue <= static_cast<double>(nowMs)) _nextDue = static_cast<double>(nowMs) + step;
    bool last = _repeatCount > 0 && _currentCount >= _repeatCount;
    if (last) _running = false;

    auto alive = _alive;
    events::TimerEvent tickEvent(events::TimerEvent::TIMER);
    dispatchEvent(tickEvent);
    if (!*alive || !last) return;
    // A listener may have restarted the timer from its "timer" handler; then it is not complete.
    if (!_running) {
        events::TimerEvent complete(events::TimerEvent::TIMER_COMPLETE);
        dispatchEvent(complete);
        if (!*alive) return;
    }
    if (!_running) release();
}

void Timer::release()
{
    if (_entry) {
        _entry->timer = nullptr;
        _entry.reset();
    }
    // May destroy this timer: nothing may touch members afterwards.
    auto self = std::move(_keepAlive);
    _keepAlive.reset();
}

} // namespace platform::app
