#include "platform/events/EventDispatcher.h"

#include "platform/runtime/RuntimeContext.h"

#include <algorithm>

namespace platform::events {

namespace {

// Keeps a dispatcher alive while its listeners run, when it is shared-owned at all.
std::shared_ptr<EventDispatcher> keepAlive(EventDispatcher* d)
{
    return d ? d->weak_from_this().lock() : nullptr;
}

// Buffers for the propagation path of one dispatch, reused so that a dispatch allocates nothing once warm.
// Nested dispatches lease their own.
struct PathBuffers {
    std::vector<EventDispatcher*> path;
    std::vector<std::shared_ptr<EventDispatcher>> keep;
};

class PathLease {
public:
    PathLease()
    {
        auto& pool = freeList();
        if (pool.empty()) {
            _buffers = std::make_unique<PathBuffers>();
        } else {
            _buffers = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~PathLease()
    {
        _buffers->path.clear();
        _buffers->keep.clear();
        freeList().push_back(std::move(_buffers));
    }
    PathBuffers& operator*() { return *_buffers; }

private:
    static std::vector<std::unique_ptr<PathBuffers>>& freeList()
    {
        thread_local std::vector<std::unique_ptr<PathBuffers>> pool;
        return pool;
    }
    std::unique_ptr<PathBuffers> _buffers;
};

// How deep dispatches are nested right now, and the listener lists of dispatchers destroyed by one of their
// own listeners: those lists are still being walked and are freed when the outermost dispatch ends.
thread_local int t_dispatchDepth = 0;
thread_local std::vector<std::unique_ptr<void, void (*)(void*)>> t_graveyard;

// The "enterFrame" list whose one listener the broadcast is calling right now. The broadcast marks it here
// rather than in the list, so that its usual member costs no read of the list: compaction of that list waits
// (and says so), and its dispatcher's destruction hands the list to the graveyard (and says so).
struct BroadcastCall {
    const void* list = nullptr;
    // What happened to that list during the call, as one byte so that the walk tests it with one load.
    static constexpr uint8_t GONE = 1;
    static constexpr uint8_t UNTIDY = 2;
    uint8_t news = 0;
};
thread_local BroadcastCall t_broadcastCall;

void freeGraveyardAtOutermost()
{
    if (--t_dispatchDepth == 0 && !t_graveyard.empty()) {
        auto dead = std::move(t_graveyard);
        t_graveyard.clear();
    }
}

} // namespace

// The "enterFrame" broadcast of one runtime context: ordinary members in order of first registration, then the
// members that hear it last. A lane entry holds each member's "enterFrame" list (whose owner is the member) and
// that list's one record when it has exactly one, so the walk reads the record the call needs without first
// reading the list. Each member knows its lane and slot; a member that leaves clears its slot (before its list
// can go), and the lanes are compacted (slots renumbered) once no broadcast runs.
struct EventDispatcher::BroadcastList {
    struct Entry {
        TypeList* list = nullptr;
        Record* only = nullptr;
        EventDispatcher* owner = nullptr;
    };
    std::vector<Entry> lanes[2];
    int broadcasting = 0;
    // Slots cleared by members that left: many members leaving at once (a level unloading) must not each
    // renumber the whole lane, so the holes stay until the next broadcast or until they are half of the list.
    size_t holes = 0;
    uint64_t deliveries = 0;

    ~BroadcastList()
    {
        // Members outliving the context forget their slots (they join the next context's list afresh).
        for (auto& lane : lanes)
            for (const Entry& member : lane)
                if (member.list) member.list->owner->_broadcastLane = -1;
    }
    void compact()
    {
        if (broadcasting > 0 || holes == 0) return;
        for (auto& lane : lanes) {
            size_t kept = 0;
            for (const Entry& member : lane) {
                if (!member.list) continue;
                member.list->owner->_broadcastSlot = kept;
                lane[kept++] = member;
            }
            lane.resize(kept);
        }
        holes = 0;
    }
    void compactWhenMostlyHoles()
    {
        if (holes * 2 > lanes[0].size() + lanes[1].size()) compact();
    }
};

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher()
{
    leaveBroadcast();
    for (auto& list : _listeners) {
        bool called = list.get() == t_broadcastCall.list;
        if (list->dispatching == 0 && !called) continue;
        if (called) t_broadcastCall.news |= BroadcastCall::GONE;
        list->owner = nullptr;
        t_graveyard.emplace_back(list.release(), [](void* p) { delete static_cast<TypeList*>(p); });
    }
}

EventDispatcher::BroadcastList* EventDispatcher::liveBroadcastList() const
{
    auto* context = runtime::RuntimeContext::live();
    if (!context || context->generation() != _broadcastGeneration) return nullptr;
    return context->find<BroadcastList>();
}

void EventDispatcher::leaveBroadcast()
{
    if (_broadcastLane < 0) return;
    if (BroadcastList* list = liveBroadcastList()) {
        list->lanes[_broadcastLane][_broadcastSlot] = {};
        ++list->holes;
        list->compactWhenMostlyHoles();
    }
    _broadcastLane = -1;
}

void EventDispatcher::setBroadcastLast(bool last)
{
    _broadcastLast = last;
}

EventDispatcher::TypeList* EventDispatcher::findList(const std::string& type) const
{
    for (const auto& list : _listeners) {
        if (list->type == type) return list.get();
    }
    return nullptr;
}

Connection EventDispatcher::addEventListener(const std::string& type, const Listener& listener, bool useCapture,
                                             int priority, bool /*useWeakReference*/)
{
    if (!listener.isValid()) return {};
    if (listener.isUnfollowed() && listener.unfollowedObject() != dynamic_cast<const void*>(this)) {
#ifdef QUARVEL_VALIDATE
        QLOG("ERROR: listener for \"", type,
             "\" made on an object that is not shared yet; refused (add it once the "
             "object is held by a shared_ptr)");
        return {};
#else
        QLOG("ERROR: listener for \"", type,
             "\" made on an object that is not shared yet; nothing tells when it "
             "is gone (add it once the object is held by a shared_ptr)");
#endif
    }
    TypeList* list = findList(type);
    if (!list) {
        _listeners.push_back(std::make_unique<TypeList>());
        list = _listeners.back().get();
        list->type = type;
        list->owner = this;
        if (type == Event::ENTER_FRAME) _enterFrameList = list;
    }
    auto& records = list->records;
    Connection connection(this, type, listener, useCapture);
    for (const auto& record : records) {
        if (!record->removed && record->useCapture == useCapture && record->listener == listener) return connection;
    }
    // Stable insertion: after every record of the same or a higher priority.
    auto pos = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r->priority < priority; });
    records.insert(pos, std::make_unique<Record>(Record{false, useCapture, priority, listener}));
    list->single = records.size() == 1 ? records.front().get() : nullptr;
    ++(useCapture ? list->captureCount : list->otherCount);
    updateBroadcastMembership(type);
    return connection;
}

bool EventDispatcher::isRegistered(const std::string& type, const Listener& listener, bool useCapture) const
{
    TypeList* list = findList(type);
    if (!list) return false;
    return std::any_of(list->records.begin(), list->records.end(), [&](const auto& r) {
        return !r->removed && r->useCapture == useCapture && r->listener == listener && r->listener.isAlive();
    });
}

Connection::Connection(EventDispatcher* dispatcher, std::string type, const Listener& listener, bool useCapture)
    : _dispatcher(runtime::WeakRef<EventDispatcher>::of(dispatcher)), _type(std::move(type)),
      _listener(listener.identity()), _useCapture(useCapture)
{
    // A dispatcher that is not shared-owned cannot be followed; such a handle removes nothing.
}

void Connection::disconnect()
{
    if (auto dispatcher = _dispatcher.lock()) dispatcher->removeEventListener(_type, _listener, _useCapture);
    _dispatcher.reset();
}

bool Connection::connected() const
{
    auto* dispatcher = _dispatcher.get();
    return dispatcher && dispatcher->isRegistered(_type, _listener, _useCapture);
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener, bool useCapture)
{
    TypeList* list = findList(type);
    if (!list) return;
    for (const auto& record : list->records) {
        if (!record->removed && record->useCapture == useCapture && record->listener == listener) {
            record->removed = true;
            list->needsCompaction = true;
            break;
        }
    }
    compact(list);
}

void EventDispatcher::removeAllEventListeners()
{
    std::vector<TypeList*> lists;
    for (const auto& list : _listeners) {
        for (const auto& record : list->records) record->removed = true;
        list->needsCompaction = true;
        lists.push_back(list.get());
    }
    for (TypeList* list : lists) compact(list);
}

void EventDispatcher::compact(TypeList* list)
{
    if (list->dispatching > 0) return; // the dispatch that walks it compacts when it ends
    if (list == t_broadcastCall.list) { // so does the broadcast that calls its listener now
        t_broadcastCall.news |= BroadcastCall::UNTIDY;
        return;
    }
    for (const auto& record : list->records) {
        if (!record->listener.isAlive()) record->removed = true;
    }
    std::erase_if(list->records, [](const auto& r) { return r->removed; });
    list->single = list->records.size() == 1 ? list->records.front().get() : nullptr;
    list->needsCompaction = false;
    list->captureCount = static_cast<int>(
        std::count_if(list->records.begin(), list->records.end(), [](const auto& r) { return r->useCapture; }));
    list->otherCount = static_cast<int>(list->records.size()) - list->captureCount;
    std::string type = list->type;
    if (list->records.empty()) {
        if (list == _enterFrameList) _enterFrameList = nullptr;
        std::erase_if(_listeners, [list](const auto& l) { return l.get() == list; });
    }
    updateBroadcastMembership(type);
}

bool EventDispatcher::hasEventListener(const std::string& type) const
{
    TypeList* list = findList(type);
    if (!list) return false;
    return std::any_of(list->records.begin(), list->records.end(),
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
    TypeList* list = findList(Event::ENTER_FRAME);
    bool listens =
        list && std::any_of(list->records.begin(), list->records.end(), [](const auto& r) { return !r->removed; });
    // An entry of a context that has ended is gone with it.
    if (_broadcastLane >= 0 && !liveBroadcastList()) _broadcastLane = -1;
    if (listens && _broadcastLane < 0) {
        auto& context = runtime::RuntimeContext::current();
        if (context.isEnding()) return;
        auto& broadcast = context.get<BroadcastList>();
        _broadcastLane = _broadcastLast ? 1 : 0;
        auto& lane = broadcast.lanes[_broadcastLane];
        _broadcastSlot = lane.size();
        lane.push_back({list, list->single, this});
        _broadcastGeneration = context.generation();
    } else if (!listens && _broadcastLane >= 0) {
        leaveBroadcast();
    } else if (listens) {
        // The list's one record changed with this registration or compaction: the lane entry follows it.
        if (BroadcastList* broadcast = liveBroadcastList())
            broadcast->lanes[_broadcastLane][_broadcastSlot].only = list->single;
    }
}

void EventDispatcher::invokeListeners(Event& event, bool captureListeners, bool bothFamilies)
{
    if (TypeList* list = findList(event.type())) invokeList(list, event, captureListeners, bothFamilies);
}

void EventDispatcher::invokeList(TypeList* list, Event& event, bool captureListeners, bool bothFamilies)
{
    if (!bothFamilies && (captureListeners ? list->captureCount : list->otherCount) == 0) return;
    // Snapshot: listeners added during this node's turn wait for the next dispatch; removed ones are skipped.
    // The records stay in memory while the list is being walked, so plain pointers are enough.
    constexpr size_t INLINE = 16;
    Record* inlineSnapshot[INLINE];
    std::vector<Record*> heapSnapshot;
    size_t count = list->records.size();
    Record** snapshot = inlineSnapshot;
    if (count == 0) return;
    if (count > INLINE) {
        heapSnapshot.resize(count);
        snapshot = heapSnapshot.data();
    }
    for (size_t k = 0; k < count; ++k) snapshot[k] = list->records[k].get();

    ++list->dispatching;
    for (size_t k = 0; k < count; ++k) {
        Record* record = snapshot[k];
        if (record->removed) continue;
        if (!bothFamilies && record->useCapture != captureListeners) continue;
        if (!record->listener.isAlive()) {
            list->needsCompaction = true;
            continue;
        }
        record->listener(event);
        if (!list->owner) { // the listener destroyed this dispatcher: nothing of it may be touched now
            --list->dispatching;
            return;
        }
        if (event._stoppedImmediate) break;
    }
    --list->dispatching;
    if (list->needsCompaction) compact(list);
}

void EventDispatcher::deliverBroadcast(TypeList* list, Event& event)
{
    EventDispatcher* member = list->owner;
    Record* only = list->single;
    if (!only) {
        member->invokeList(list, event, false, true);
        return;
    }
    // One listener tied to an owner: the same rules as invokeList, without a snapshot.
    if (only->removed) return;
    if (!only->listener.isAlive()) {
        list->needsCompaction = true;
        member->compact(list);
        return;
    }
    ++list->dispatching;
    only->listener(event);
    --list->dispatching;
    // Destroyed by its own listener: the list waits in the graveyard and nothing of the member may be touched.
    if (!list->owner) return;
    if (list->needsCompaction) member->compact(list);
}

bool EventDispatcher::dispatchEvent(Event& event)
{
    // An event already being dispatched (an owner passing a child's event on) is retargeted for this nested
    // dispatch; the outer dispatch's state is put back on return.
    EventDispatcher* savedTarget = event._target;
    EventDispatcher* savedCurrent = event._currentTarget;
    EventPhase savedPhase = event._eventPhase;
    bool savedStopped = event._stopped;
    bool savedImmediate = event._stoppedImmediate;

    auto self = keepAlive(this);
    ++t_dispatchDepth;
    PathLease lease;
    auto& path = (*lease).path;
    auto& keep = (*lease).keep;
    collectPropagationPath(path);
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
    freeGraveyardAtOutermost();
    event._target = savedTarget;
    event._currentTarget = savedCurrent;
    event._eventPhase = savedPhase;
    event._stopped = savedStopped;
    event._stoppedImmediate = savedImmediate;
    return notPrevented;
}

void EventDispatcher::broadcastEnterFrame()
{
    auto& context = runtime::RuntimeContext::current();
    auto* broadcast = context.find<BroadcastList>();
    if (!broadcast) return;
    Event event(Event::ENTER_FRAME);
    event._eventPhase = EventPhase::AT_TARGET;
    ++broadcast->broadcasting;
    // Broadcast from a listener of another broadcast: the member being called there is marked in its list for
    // the time of this one, and what happened to it meanwhile is handed back at the end.
    auto* outer = static_cast<TypeList*>(const_cast<void*>(t_broadcastCall.list));
    const BroadcastCall outerCall = t_broadcastCall;
    if (outer) ++outer->dispatching;
    t_broadcastCall = {};
    // One dispatch depth for the whole broadcast: lists of members destroyed meanwhile are freed at its end.
    ++t_dispatchDepth;
    // What is rare stays out of line; the walk itself is compiled with every call in it inlined, the listener's
    // own call included, so that the usual member (one live listener) costs about one call of its handler.
    auto general = [](TypeList * member, Event & e) __attribute__((noinline))
    {
        deliverBroadcast(member, e);
    };
    auto tidy = [](TypeList * member) __attribute__((noinline))
    {
        member->owner->compact(member);
    };
    // Beside its call a member costs a few stores and tests, so the walk makes as few as it can: the mark of the
    // member being called stays in place until the next member's (nothing else runs between calls; it is cleared
    // before anything else does), and one byte tells whether anything happened to the member meanwhile.
    auto walk = [&](const std::vector<BroadcastList::Entry>& lane) __attribute__((flatten))
    {
        // Members are read by index: the lane may grow meanwhile, and those who join now hear the next broadcast.
        const size_t count = lane.size();
        constexpr size_t PREFETCH_AHEAD = 16;
        size_t holes = 0;
        for (size_t k = 0; k < count; ++k) {
            // The lane is contiguous, the records are not: a record a few members on is fetched while this one
            // is called (an empty slot fetches nothing).
            if (k + PREFETCH_AHEAD < count) __builtin_prefetch(lane[k + PREFETCH_AHEAD].only);
            // Field by field into locals: the entry may move if the lane grows during the call.
            TypeList* member = lane[k].list;
            if (!member) {
                ++holes;
                continue;
            }
            Record* only = lane[k].only;
            EventDispatcher* owner = lane[k].owner;
            event._target = owner;
            event._currentTarget = owner;
            event._stopped = false;
            event._stoppedImmediate = false;
            if (!only || only->removed || !only->listener.isAlive()) {
                t_broadcastCall.list = nullptr;
                general(member, event);
            } else {
                t_broadcastCall.list = member;
                only->listener(event);
                if (t_broadcastCall.news) [[unlikely]] {
                    // Destroyed by its own listener: the list waits in the graveyard and its member is not touched.
                    bool tidyIt = t_broadcastCall.news == BroadcastCall::UNTIDY;
                    t_broadcastCall = {};
                    if (tidyIt) tidy(member);
                }
            }
        }
        t_broadcastCall.list = nullptr;
        return count - holes;
    };
    uint64_t delivered = 0;
    for (const auto& lane : broadcast->lanes) delivered += walk(lane);
    broadcast->deliveries += delivered;
    if (outer) {
        --outer->dispatching;
        t_broadcastCall = outerCall;
        if (!outer->owner) t_broadcastCall.news |= BroadcastCall::GONE;
        if (outer->needsCompaction) t_broadcastCall.news |= BroadcastCall::UNTIDY;
    }
    freeGraveyardAtOutermost();
    --broadcast->broadcasting;
    broadcast->compact();
}

size_t EventDispatcher::enterFrameListenerCount()
{
    auto* broadcast = runtime::RuntimeContext::current().find<BroadcastList>();
    if (!broadcast) return 0;
    size_t n = 0;
    for (const auto& lane : broadcast->lanes)
        n += static_cast<size_t>(
            std::count_if(lane.begin(), lane.end(), [](const auto& member) { return member.list != nullptr; }));
    return n;
}

uint64_t EventDispatcher::broadcastDeliveries()
{
    auto* broadcast = runtime::RuntimeContext::current().find<BroadcastList>();
    return broadcast ? broadcast->deliveries : 0;
}

} // namespace platform::events
