// quarvel: compiled alone (file-scope helpers named like those of other files in this folder)
#include "platform/app/Scheduler.h"

#include "platform/app/Clock.h"
#include "platform/app/Timer.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeContext.h"
#include "platform/runtime/WeakRef.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::app {

namespace {
struct DelayedCall {
    double due;
    uint64_t sequence;
    std::function<void()> fn;
    runtime::WeakRef<const void> life; // unguarded: the call has no owner
};

// The delayed calls and running timers of one runtime context; a context that ends stops its timers.
struct SchedulerState {
    std::vector<std::shared_ptr<Scheduler::TimerEntry>> timers;
    std::vector<DelayedCall> calls;
    uint64_t sequence = 0;

    ~SchedulerState() { clear(); }
    void clear()
    {
        auto running = std::move(timers);
        timers.clear();
        calls.clear();
        for (auto& entry : running) {
            if (entry->timer) entry->timer->stop();
        }
    }
};

SchedulerState& state()
{
    return runtime::RuntimeContext::current().get<SchedulerState>();
}

bool ownerGone(const Timer& timer)
{
    return !timer.hasOwner();
}
} // namespace

uint64_t Scheduler::nextSequence()
{
    return ++state().sequence;
}

void Scheduler::delay(std::function<void()> fn, double ms, std::weak_ptr<const void> life)
{
    if (!fn) return;
    if (!std::isfinite(ms) || ms < 0) {
        QLOG("ERROR: delayed call with an invalid delay; it runs on the next loop iteration");
        ms = 0;
    }
    auto link = runtime::WeakRef<const void>::isEmpty(life) ? runtime::WeakRef<const void>::unguarded(nullptr)
                                                            : runtime::WeakRef<const void>::tiedTo(std::move(life));
    double due = static_cast<double>(Clock::nowMs()) + std::max(ms, 1.0);
    state().calls.push_back({due, nextSequence(), std::move(fn), std::move(link)});
}

std::shared_ptr<Scheduler::TimerEntry> Scheduler::addTimer(Timer* timer)
{
    auto entry = std::make_shared<TimerEntry>();
    entry->timer = timer;
    state().timers.push_back(entry);
    return entry;
}

size_t Scheduler::runDue(int64_t nowMs)
{
    auto& s = state();
    const double now = static_cast<double>(nowMs);

    // What is due is decided once, before anything runs: work scheduled by a callback waits for a later
    // iteration, and each timer gets one tick at most.
    struct Due {
        double due;
        uint64_t sequence;
        std::shared_ptr<TimerEntry> timer;
        DelayedCall call;
    };
    std::vector<Due> due;
    // Timers whose owner is gone stop here, before anything is due.
    std::vector<std::shared_ptr<TimerEntry>> orphaned;
    for (auto& entry : s.timers) {
        if (entry->timer && entry->timer->_running && ownerGone(*entry->timer)) orphaned.push_back(entry);
    }
    for (auto& entry : orphaned) {
        if (entry->timer) entry->timer->stop();
    }
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [](const auto& e) { return !e->timer || !e->timer->_running; }),
                   s.timers.end());
    for (auto& entry : s.timers) {
        if (entry->timer->_nextDue <= now) due.push_back({entry->timer->_nextDue, entry->timer->_sequence, entry, {}});
    }
    auto firstLater =
        std::stable_partition(s.calls.begin(), s.calls.end(), [now](const DelayedCall& c) { return c.due <= now; });
    for (auto it = s.calls.begin(); it != firstLater; ++it)
        due.push_back({it->due, it->sequence, nullptr, std::move(*it)});
    s.calls.erase(s.calls.begin(), firstLater);
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.sequence < b.sequence; });

    size_t ran = 0;
    for (auto& item : due) {
        if (item.timer) {
            Timer* timer = item.timer->timer;
            // Stopped, restarted or destroyed by an earlier callback of this iteration: not due any more.
            if (!timer || !timer->_running || timer->_nextDue > now) continue;
            auto keep = timer->weak_from_this().lock();
            timer->tick(nowMs);
        } else {
            auto keep = item.call.life.lock();
            if (item.call.life.isGuarded() && !keep) continue;
            item.call.fn();
        }
        ++ran;
    }
    return ran;
}

std::optional<int64_t> Scheduler::nextDueMs()
{
    auto& s = state();
    std::optional<double> earliest;
    for (auto& entry : s.timers) {
        if (!entry->timer || !entry->timer->_running) continue;
        // An orphaned timer only waits to be stopped: the next iteration does that, whenever it comes.
        if (ownerGone(*entry->timer)) continue;
        if (!earliest || entry->timer->_nextDue < *earliest) earliest = entry->timer->_nextDue;
    }
    for (auto& call : s.calls) {
        if (!earliest || call.due < *earliest) earliest = call.due;
    }
    if (!earliest) return std::nullopt;
    return static_cast<int64_t>(std::ceil(*earliest));
}

size_t Scheduler::pendingCalls()
{
    return state().calls.size();
}

size_t Scheduler::runningTimers()
{
    auto& s = state();
    return static_cast<size_t>(
        std::count_if(s.timers.begin(), s.timers.end(), [](const auto& e) { return e->timer && e->timer->_running; }));
}

void Scheduler::clear()
{
    state().clear();
}

} // namespace platform::app
