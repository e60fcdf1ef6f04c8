/*
 * Keeps a small state machine per entity and fires its output from it. Ticks, "start", "reset" and
 * "delay" all enter through evaluate, told apart by the input index. Each record holds its own
 * copy of the delay and count, so changing a node setting also resets the existing records to pass
 * it on.
 */
#include "logic/triggers/Timer.h"

#include "logic/Port.h"
#include "logic/SavedKey.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::triggers {

using platform::runtime::Json;

void Timer::construct(IBehaviorHost& host, const Value* data)
{
    timers.clear();
    _delay = 1000;
    _count = 1;
    name = "Timer";
    inputNames = {"start", "reset", "delay"};
    outputNames = {"out"};
    iconName = "clock.png";
    initNode(host, data, 3, 1);
    isTrigger = true;
    if (data && data->is_object()) {
        // A data object lacking both keys gives delay 0 and count 0, which fires on every tick
        // without end; the defaults above apply when there is no object.
        set_delay(storedInt(*data, "delay", get_delay()));
        set_count(storedInt(*data, "count", _count));
    }
    registerForReset();
}

int Timer::storedInt(const Value& data, const char* key, int fallback) const
{
    const Value* v = Json::find(data, key);
    if (!v || v->is_null()) return 0;
    auto number = SavedKey::toNumber(*v);
    if (!number) {
        QLOG(toString(), " unable to deserialize property:", key, " from data object:", Json::stringify(data));
        QLOG("... error info:", "not a number: ", Json::stringify(*v));
        return fallback;
    }
    return SavedKey::truncate(*number);
}

void Timer::writeData(SavedRecord& record) const
{
    // Saved in tenths, the unit that construct passes back to set_delay.
    record.value("delay", get_delay());
    record.value("count", _count);
    Node::writeData(record);
}

int Timer::get_delay() const
{
    return _delay / 100;
}

int Timer::set_delay(int tenths)
{
    // Wraps like the stored Int it is (a huge stored delay never overflows undefinedly).
    _delay = static_cast<int>(static_cast<unsigned>(tenths) * 100u);
    // Each Timer read logs this: joined without a stream, which would cost more than the rest of the line.
    platform::runtime::Log::write(__FILE__, __LINE__,
                                  "DELAY SET:" + std::to_string(_delay) + " v:" + std::to_string(tenths));
    resetTimers();
    return tenths;
}

int Timer::set_count(int v)
{
    _count = v;
    resetTimers();
    return v;
}

// Also discards a delay that the entity received through its "delay" input.
void Timer::resetTimer(TimerRecord& record) const
{
    record.delayMS = _delay;
    record.count = _count;
    record.iteration = 0;
    record.state = TimerState::Waiting;
}

void Timer::resetTimers()
{
    timers.forEachLive([this](const EntityPtr&, TimerRecord& r) { resetTimer(r); });
}

void Timer::checkAutoActivate()
{
    autoStart = true;
    // Input 0 is "start": with a link on it, the timer waits for that signal instead of starting
    // itself.
    if (!inputs.empty() && inputs[0]) autoStart = inputs[0]->links.empty();
    if (autoStart) set_active(true);
    set_status(autoStart ? "auto start" : "manual start");
}

void Timer::reset(bool flag)
{
    resetTimers();
    checkAutoActivate();
}

void Timer::resetEntity(core::IEntity& entity)
{
    if (auto* record = timers.find(entity)) resetTimer(*record);
    checkAutoActivate();
}

void Timer::trigger(const EntityPtr& entity, double time)
{
    // Seconds become whole milliseconds: 1.25 gives 1250. Index -1 can't collide with a real
    // input.
    evaluate(entity, platform::runtime::NumberFormat::toInt(time * 1000.0), -1);
}

void Timer::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    TimerRecord fresh;
    fresh.count = _count;
    fresh.delayMS = _delay;
    TimerRecord& r = timers.at(entity, fresh);
    switch (inputIndex) {
    case -1:
        // Only Waiting starts by itself; a Complete timer needs "start" or "reset" first.
        if (r.state == TimerState::Waiting && autoStart) r.state = TimerState::Running;
        if (r.state != TimerState::Running) return;
        // The first tick of a run supplies the clock, since a "start" signal carries no time.
        if (r.startTimeMS == 0) r.startTimeMS = value;
        break;
    case 0:
        // A repeated "start" doesn't restart an interval in progress.
        if (r.state == TimerState::Running) return;
        r.state = TimerState::Running;
        r.startTimeMS = 0;
        set_active(true);
        return;
    case 1:
        // Unlike resetTimer, this keeps the entity's own delay.
        r.startTimeMS = 0;
        r.iteration = 0;
        r.state = TimerState::Waiting;
        return;
    case 2:
        r.delayMS = static_cast<int>(static_cast<unsigned>(value) * 100u);
        return;
    default:
        return;
    }
    // Fire check, in 64 bits: clock values far apart never overflow.
    const long long elapsed = static_cast<long long>(value) - r.startTimeMS;
    // With a start of 5000 and a delay of 1000, a tick at 5990 waits and one at 6016 fires. The
    // next interval counts from 6016, so there is at most one fire per tick.
    if (elapsed < r.delayMS) return;
    r.iteration += 1;
    r.startTimeMS = value;
    if (_count > 0 && r.iteration >= r.count) {
        r.state = TimerState::Complete;
        r.iteration = 0;
    }
    // The record is final before anything is sent, so a flow that leads back to "start" finds a
    // completed timer it can restart.
    Node::evaluate(entity, 1, 0);
    evaluateOutputs(entity, 1, 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Timer::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Timer>::create(*this, "triggers-timer");
}

} // namespace logic::triggers
