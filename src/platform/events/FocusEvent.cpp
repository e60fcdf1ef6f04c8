/*
 * Carries a focus change's other object as a raw pointer paired with a weak reference, so
 * relatedObject() turns null once that object dies.
 */
#include "platform/events/FocusEvent.h"

#include "platform/events/EventDispatcher.h"

namespace platform::events {

FocusEvent::FocusEvent(std::string type, bool bubbles, bool cancelable, EventDispatcher* relatedObject)
    : Event(std::move(type), bubbles, cancelable), _related(relatedObject)
{
    // An object not yet shared-owned yields an empty weak reference, so relatedObject() reports
    // null from the start.
    if (relatedObject) _relatedLife = relatedObject->weak_from_this();
}

std::shared_ptr<Event> FocusEvent::clone() const
{
    return std::make_shared<FocusEvent>(type(), bubbles(), cancelable(), relatedObject());
}

std::string FocusEvent::toString() const
{
    return formatToString("FocusEvent");
}

} // namespace platform::events
