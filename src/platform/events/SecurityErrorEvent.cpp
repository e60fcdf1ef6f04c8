/*
 * Extends the base event with an error text and a number; clone() rebuilds the event from its
 * current fields, so the copy keeps both, and toString() appends them.
 */
#include "platform/events/SecurityErrorEvent.h"

namespace platform::events {

SecurityErrorEvent::SecurityErrorEvent(std::string type, bool bubbles, bool cancelable, std::string text, int errorID)
    : Event(std::move(type), bubbles, cancelable), _text(std::move(text)), _errorID(errorID)
{
}

std::shared_ptr<Event> SecurityErrorEvent::clone() const
{
    return std::make_shared<SecurityErrorEvent>(type(), bubbles(), cancelable(), _text, _errorID);
}

std::string SecurityErrorEvent::toString() const
{
    return formatToString("SecurityErrorEvent", "text=\"" + _text + "\" errorID=" + std::to_string(_errorID));
}

} // namespace platform::events
