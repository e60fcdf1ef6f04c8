#include "platform/events/EventDispatcher.h"

#include <algorithm>

namespace platform::events {

namespace {

// Keeps a dispatcher alive while its listeners run, when it is shared-owned at all.
std::shared_ptr<EventDispatcher> keepAlive(EventDispatcher* d)
{
    return d ? d->weak_from_this().lock() : nullptr;
}

} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher()
{
    if (_broadcastEntry) _broadcastEntry->alive = false;
}

std::vector<std::shared_ptr<EventDispatcher::BroadcastEntry>>& EventDispatcher::broadcastList()
{
    static std::vector<std::shared_ptr<BroadcastEntry>> list;
    return list;
}

void EventDispatcher::addEventListener(const std::string& type, const Listener& listener, bool useCapture, int priority,
                                       bool /*useWeakReference*/)
{
    if (!listener.isValid()) return;
    auto& list = _listeners[type];
    for (const auto& record : list) {
        if (!record->removed && record->useCapture == useCapture && record->listener == listener) return;
    }
    auto record = std::make_shared<Record>(Record{listener, useCapture, priority});
    // Stable insertion: after every record of the same or a higher priority.
    auto pos = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r->priority < priority; });
    list.insert(pos, std::move(record));
    updateBroadcastMembership(type);
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener, bool useCapture)
{
    auto it = _listeners.find(type);
    if (it == _listeners.end()) return;
    auto& list = it->second;
    for (auto r = list.begin(); r != list.end(); ++r) {
        if ((*r)->useCapture == useCapture && (*r)->listener == listener) {
            (*r)->removed = true;
            list.erase(r);
            break;
        }
    }
    if (list.empty()) _listeners.erase(it);
    updateBroadcastMembership(type);
}

void EventDispatcher::removeAllEventListeners()
{
    for (auto& [type, list] : _listeners) {
        for (auto& record : list) record->removed = true;
    }
    _listeners.clear();
    updateBroadcastMembership(Event::ENTER_FRAME);
}

bool EventDispatcher::hasEventListener(const std::string& type) const
{
    auto it = _listeners.find(type);
    if (it == _listeners.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [](const auto& r) { return !r->removed && r->listener.isAlive(); });
}

bool EventDispatcher::willTrigger(const std::string& type) const
{
    if (hasEventListener(type)) return true;
    std::vector<EventDispatcher*> path;
    collectPropagationPath(path);
    return std::any_of(path.begin(), path.end(), [&](EventDispatcher* d) { return d->hasEventListener(type); });
}

void EventDispatcher::collectPropagationPath(std::vector<EventDispatcher*>& /*ancestors*/) const { }

void EventDispatcher::updateBroadcastMembership(const std::string& type)
{
    if (type != Event::ENTER_FRAME) return;
    bool listens = _listeners.count(Event::ENTER_FRAME) != 0;
    if (listens && !_broadcastEntry) {
        _broadcastEntry = std::make_shared<BroadcastEntry>(BroadcastEntry{this});
        broadcastList().push_back(_broadcastEntry);
    } else if (!listens && _broadcastEntry) {
        _broadcastEntry->alive = false;
        _broadcastEntry.reset();
    }
}

void EventDispatcher::invokeListeners(Event& event, bool captureListeners, bool bothFamilies)
{
    auto it = _listeners.find(event.type());
    if (it == _listeners.end()) return;
    // Snapshot: listeners added during this node's turn wait for the next dispatch; removed ones are skipped.
    RecordList snapshot = it->second;
    bool pruned = false;
    for (const auto& record : snapshot) {
        if (record->removed) continue;
        if (!bothFamilies && record->useCapture != captureListeners) continue;
        if (!record->listener.isAlive()) {
            pruned = true;
            continue;
        }
        record->listener(event);
        if (event._stoppedImmediate) break;
    }
    if (pruned) {
        // Drop registrations whose owners are gone, so the tables never keep dead entries.
        auto again = _listeners.find(event.type());
        if (again != _listeners.end()) {
            auto& list = again->second;
            for (auto& record : list) {
                if (!record->listener.isAlive()) record->removed = true;
            }
            std::erase_if(list, [](const auto& r) { return r->removed; });
            if (list.empty()) _listeners.erase(again);
            updateBroadcastMembership(event.type());
        }
    }
}

bool EventDispatcher::dispatchEvent(Event& event)
{
    // An event already being dispatched (an owner passing a child's event on) is retargeted for this nested
    // dispatch; the outer dispatch's state is put back on return.
    const EventDispatcher* savedTarget = event._target;
    EventDispatcher* savedCurrent = event._currentTarget;
    EventPhase savedPhase = event._eventPhase;
    bool savedStopped = event._stopped;
    bool savedImmediate = event._stoppedImmediate;

    auto self = keepAlive(this);
    std::vector<EventDispatcher*> path;
    collectPropagationPath(path);
    std::vector<std::shared_ptr<EventDispatcher>> keep;
    keep.reserve(path.size());
    for (auto* d : path) keep.push_back(keepAlive(d));

    event._target = this;
    event._stopped = false;
    event._stoppedImmediate = false;

    // Capture: from the outermost ancestor down to the parent.
    event._eventPhase = EventPhase::CAPTURING_PHASE;
    for (auto d = path.rbegin(); d != path.rend() && !event._stopped; ++d) {
        event._currentTarget = *d;
        (*d)->invokeListeners(event, true, false);
    }
    // Target: registrations of both phases.
    if (!event._stopped) {
        event._eventPhase = EventPhase::AT_TARGET;
        event._currentTarget = this;
        invokeListeners(event, false, true);
    }
    // Bubble: from the parent up.
    if (event._bubbles) {
        event._eventPhase = EventPhase::BUBBLING_PHASE;
        for (auto* d : path) {
            if (event._stopped) break;
            event._currentTarget = d;
            d->invokeListeners(event, false, false);
        }
    }

    bool notPrevented = !event._defaultPrevented;
    event._target = const_cast<EventDispatcher*>(savedTarget);
    event._currentTarget = savedCurrent;
    event._eventPhase = savedPhase;
    event._stopped = savedStopped;
    event._stoppedImmediate = savedImmediate;
    return notPrevented;
}

void EventDispatcher::broadcastEnterFrame()
{
    auto& list = broadcastList();
    std::erase_if(list, [](const auto& e) { return !e->alive; });
    auto snapshot = list;
    Event event(Event::ENTER_FRAME);
    for (const auto& entry : snapshot) {
        if (!entry->alive) continue;
        entry->dispatcher->dispatchEvent(event);
    }
}

size_t EventDispatcher::enterFrameListenerCount()
{
    auto& list = broadcastList();
    return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](const auto& e) { return e->alive; }));
}

} // namespace platform::events
