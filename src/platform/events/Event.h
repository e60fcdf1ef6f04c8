#pragma once
// A display-framework event: a string type, propagation flags and the dispatch state written by
// EventDispatcher. Program events derive from it, copy their fields in clone() and keep string constants.

#include <memory>
#include <string>

namespace platform::events {

class EventDispatcher;

enum class EventPhase { NONE = 0, CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3 };

class Event {
public:
    inline static const std::string ADDED = "added";
    inline static const std::string ADDED_TO_STAGE = "addedToStage";
    inline static const std::string REMOVED = "removed";
    inline static const std::string REMOVED_FROM_STAGE = "removedFromStage";
    inline static const std::string ENTER_FRAME = "enterFrame";
    inline static const std::string RESIZE = "resize";
    inline static const std::string CHANGE = "change";
    inline static const std::string SELECT = "select";
    inline static const std::string CLOSE = "close";
    inline static const std::string COMPLETE = "complete";
    inline static const std::string CANCEL = "cancel";
    inline static const std::string OPEN = "open";
    inline static const std::string ACTIVATE = "activate";
    inline static const std::string DEACTIVATE = "deactivate";

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false);
    virtual ~Event() = default;

    const std::string& type() const { return _type; }
    bool bubbles() const { return _bubbles; }
    bool cancelable() const { return _cancelable; }
    EventPhase eventPhase() const { return _eventPhase; }

    // The object the event was dispatched on, and the one whose listeners run now. Both are set only while a
    // dispatch runs (the dispatcher keeps them alive for that long); read them inside listeners.
    EventDispatcher* target() const { return _target; }
    EventDispatcher* currentTarget() const { return _currentTarget; }
    template <typename T> T* targetAs() const { return dynamic_cast<T*>(_target); }
    template <typename T> T* currentTargetAs() const { return dynamic_cast<T*>(_currentTarget); }

    void stopPropagation() { _stopped = true; }
    void stopImmediatePropagation()
    {
        _stopped = true;
        _stoppedImmediate = true;
    }
    bool isPropagationStopped() const { return _stopped; }
    bool isImmediatePropagationStopped() const { return _stoppedImmediate; }

    // Only a cancelable event can be prevented.
    void preventDefault()
    {
        if (_cancelable) _defaultPrevented = true;
    }
    bool isDefaultPrevented() const { return _defaultPrevented; }

    // A copy with the same type, flags and fields; subclasses override to keep theirs.
    virtual std::shared_ptr<Event> clone() const;
    // "[Event type=\"click\" bubbles=true cancelable=false]"; subclasses add their fields. Never holds a URL query.
    virtual std::string toString() const;

protected:
    std::string formatToString(const std::string& className, const std::string& extraFields = {}) const;

private:
    friend class EventDispatcher;

    std::string _type;
    bool _bubbles;
    bool _cancelable;
    bool _defaultPrevented = false;
    bool _stopped = false;
    bool _stoppedImmediate = false;
    EventPhase _eventPhase = EventPhase::NONE;
    EventDispatcher* _target = nullptr;
    EventDispatcher* _currentTarget = nullptr;
};

using EventPtr = std::shared_ptr<Event>;

} // namespace platform::events
