#pragma once
// Base of every display object and of the program's non-display event sources. Dispatch is synchronous:
// dispatchEvent returns after every listener ran. A display object takes part in capture and bubble phases by
// overriding collectPropagationPath; any other dispatcher delivers in the target phase only.
// "enterFrame" is a broadcast: every dispatcher with an "enterFrame" listener gets it at target, on the display
// list or not.

#include "platform/events/Connection.h"
#include "platform/events/Event.h"
#include "platform/events/Listener.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::events {

class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
public:
    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Adding a listener that is already registered for this type and phase adds nothing (its first priority
    // stays). Higher priorities run first; equal ones in order of registration. `useWeakReference` is taken as
    // an ordinary registration: listener lifetimes come from the Listener's owner, never from collection.
    // Returns the handle that removes the registration (an empty one when nothing was added). A method listener
    // on an object that is not shared-owned yet (Listener::isUnfollowed) is logged unless it sits on that object
    // itself, and refused in validation builds.
    Connection addEventListener(const std::string& type, const Listener& listener, bool useCapture = false,
                                int priority = 0, bool useWeakReference = false);
    template <typename T, typename E>
    Connection addEventListener(const std::string& type, T* self, void (T::*fn)(E&), bool useCapture = false,
                                int priority = 0)
    {
        return addEventListener(type, Listener::method(self, fn), useCapture, priority);
    }
    // A lambda or function: a fresh registration each call, removed through the returned handle.
    template <typename F>
    requires(std::invocable<F&, Event&> && !std::is_same_v<std::decay_t<F>, Listener>) Connection
        addEventListener(const std::string& type, F&& fn, bool useCapture = false, int priority = 0)
    {
        return addEventListener(type, Listener::function(Listener::Fn(std::forward<F>(fn))), useCapture, priority);
    }

    void removeEventListener(const std::string& type, const Listener& listener, bool useCapture = false);
    template <typename T, typename E>
    void removeEventListener(const std::string& type, T* self, void (T::*fn)(E&), bool useCapture = false)
    {
        removeEventListener(type, Listener::method(self, fn), useCapture);
    }

    // Removes every listener of every type (owners call it in their cleanup).
    void removeAllEventListeners();

    bool hasEventListener(const std::string& type) const;
    // True when this object or one on its propagation path listens for the type.
    bool willTrigger(const std::string& type) const;

    // Dispatches on this object. Returns false when a listener prevented the default of a cancelable event.
    // An event that is being dispatched elsewhere can be dispatched again: it is retargeted for the nested
    // dispatch and its dispatch state is restored afterwards.
    bool dispatchEvent(Event& event);
    bool dispatchEvent(const std::shared_ptr<Event>& event) { return event ? dispatchEvent(*event) : false; }

    // Sends "enterFrame" to every dispatcher that listens for it, at target only, in order of first
    // registration; then to the dispatchers that asked to hear it last (setBroadcastLast), in their order.
    // Dispatchers that start listening during the broadcast hear the next one.
    static void broadcastEnterFrame();
    // Number of dispatchers currently registered for the broadcast (for tests and diagnostics).
    static size_t enterFrameListenerCount();
    // Listener calls the broadcasts of the live context made so far (for tests and benchmarks).
    static uint64_t broadcastDeliveries();

    // A dispatcher that hears the broadcast after every ordinary one: a fixed step of the frame that must see
    // what this frame's listeners did (the tween engine). Takes effect with its next registration.
    void setBroadcastLast(bool last);
    bool isBroadcastLast() const { return _broadcastLast; }

    template <typename T> std::shared_ptr<T> sharedAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }

protected:
    // Ancestors of this object for capture and bubble, nearest first (parent, …, stage). Default: none.
    virtual void collectPropagationPath(std::vector<EventDispatcher*>& ancestors) const;

private:
    friend class Connection;
    // Hot fields first: a broadcast reads the flags, the listener's handler and whether it is guarded, which
    // lie in the record's first 48 bytes.
    struct Record {
        bool removed = false;
        bool useCapture = false;
        int priority = 0;
        Listener listener;
    };
    // The registrations of one event type. Records are never freed while a dispatch walks the list: removal
    // marks them and the list is compacted once no dispatch of it is running.
    struct TypeList {
        std::vector<std::unique_ptr<Record>> records;
        // The one record when there is exactly one (the usual "enterFrame" list): the broadcast calls it directly.
        Record* single = nullptr;
        // Cleared when the dispatcher is destroyed while this list is being walked; the list then lives on until
        // the outermost dispatch ends, and the walk stops without touching the dispatcher again.
        EventDispatcher* owner = nullptr;
        int dispatching = 0;
        bool needsCompaction = false;
        // Registrations per phase family (removed ones included until compaction), so a phase with none of
        // its family is passed over without a snapshot.
        int captureCount = 0;
        int otherCount = 0;
        std::string type;
    };
    struct BroadcastList;

    TypeList* findList(const std::string& type) const;
    bool isRegistered(const std::string& type, const Listener& listener, bool useCapture) const;
    // Runs one member's "enterFrame" listeners for the broadcast: target phase only, no propagation path.
    static void deliverBroadcast(TypeList* list, Event& event);
    // Runs this node's listeners of one phase family (capture registrations or the others).
    void invokeListeners(Event& event, bool captureListeners, bool bothFamilies);
    void invokeList(TypeList* list, Event& event, bool captureListeners, bool bothFamilies);
    // Drops removed records and records of gone owners; drops the list itself when it is empty.
    void compact(TypeList* list);
    void updateBroadcastMembership(const std::string& type);
    void leaveBroadcast();
    BroadcastList* liveBroadcastList() const;

    // Few types per dispatcher: a short list searched in order beats hashing the type on every dispatch.
    std::vector<std::unique_ptr<TypeList>> _listeners;
    // The "enterFrame" list among them, if any: the broadcast lists it directly, without comparing type names.
    TypeList* _enterFrameList = nullptr;
    // This dispatcher's lane and slot in the broadcast list of the context it joined (generation); lane -1: none.
    int _broadcastLane = -1;
    size_t _broadcastSlot = 0;
    uint64_t _broadcastGeneration = 0;
    bool _broadcastLast = false;
};

using EventDispatcherPtr = std::shared_ptr<EventDispatcher>;

} // namespace platform::events
