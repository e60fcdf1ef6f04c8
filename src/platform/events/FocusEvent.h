#pragma once
// The keyboard focus moved: "focusOut" on the object that lost it, then "focusIn" on the one that got it; the
// related object is the other one (null for the stage or when gone). Both bubble.

#include "platform/events/Event.h"

#include <memory>

namespace platform::events {

class FocusEvent : public Event {
public:
    inline static const std::string FOCUS_IN = "focusIn";
    inline static const std::string FOCUS_OUT = "focusOut";

    explicit FocusEvent(std::string type, bool bubbles = true, bool cancelable = false,
                        EventDispatcher* relatedObject = nullptr);

    EventDispatcher* relatedObject() const { return _relatedLife.expired() ? nullptr : _related; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    EventDispatcher* _related = nullptr;
    std::weak_ptr<EventDispatcher> _relatedLife;
};

} // namespace platform::events
