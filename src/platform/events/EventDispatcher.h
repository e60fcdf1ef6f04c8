#pragma once
// Base of every display object and of the program's non-display event sources. Dispatch is synchronous:
// dispatchEvent returns after every listener ran. A display object takes part in capture and bubble phases by
// overriding collectPropagationPath; any other dispatcher delivers in the target phase only.
// "enterFrame" is a broadcast: every dispatcher with an "enterFrame" listener gets it, on the display list or not.

#include "platform/events/Event.h"
#include "platform/events/Listener.h"

#include <memory>
#include <string>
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
    void addEventListener(const std::string& type, const Listener& listener, bool useCapture = false, int priority = 0,
                          bool useWeakReference = false);
    template <typename T, typename E>
    void addEventListener(const std::string& type, T* self, void (T::*fn)(E&), bool useCapture = false,
                          int priority = 0)
    {
        addEventListener(type, Listener::method(self, fn), useCapture, priority);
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

    // Sends "enterFrame" to every dispatcher that listens for it, in order of first registration.
    static void broadcastEnterFrame();
    // Number of dispatchers currently registered for the broadcast (for tests and diagnostics).
    static size_t enterFrameListenerCount();

    template <typename T> std::shared_ptr<T> sharedAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }

protected:
    // Ancestors of this object for capture and bubble, nearest first (parent, …, stage). Default: none.
    virtual void collectPropagationPath(std::vector<EventDispatcher*>& ancestors) const;

private:
    struct Record {
        Listener listener;
        bool useCapture;
        int priority;
        bool removed = false;
    };
    // The registrations of one event type. Records are never freed while a dispatch walks the list: removal
    // marks them and the list is compacted once no dispatch of it is running.
    struct TypeList {
        std::string type;
        std::vector<std::unique_ptr<Record>> records;
        int dispatching = 0;
        bool needsCompaction = false;
        // Registrations per phase family (removed ones included until compaction), so a phase with none of
        // its family is passed over without a snapshot.
        int captureCount = 0;
        int otherCount = 0;
        // Cleared when the dispatcher is destroyed while this list is being walked; the list then lives on until
        // the outermost dispatch ends, and the walk stops without touching the dispatcher again.
        EventDispatcher* owner = nullptr;
    };
    struct BroadcastEntry {
        EventDispatcher* dispatcher;
        bool alive = true;
    };

    TypeList* findList(const std::string& type) const;
    // Runs this node's listeners of one phase family (capture registrations or the others).
    void invokeListeners(Event& event, bool captureListeners, bool bothFamilies);
    // Drops removed records and records of gone owners; drops the list itself when it is empty.
    void compact(TypeList* list);
    void updateBroadcastMembership(const std::string& type);
    static std::vector<std::shared_ptr<BroadcastEntry>>& broadcastList();

    // Few types per dispatcher: a short list searched in order beats hashing the type on every dispatch.
    std::vector<std::unique_ptr<TypeList>> _listeners;
    std::shared_ptr<BroadcastEntry> _broadcastEntry;
};

using EventDispatcherPtr = std::shared_ptr<EventDispatcher>;

} // namespace platform::events
