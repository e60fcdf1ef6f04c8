/*
 * Keeps an error's text and number together through cloning and printing.
 */
#include "platform/events/IOErrorEvent.h"

namespace platform::events {

IOErrorEvent::IOErrorEvent(std::string type, bool bubbles, bool cancelable, std::string text, int errorID)
    : Event(std::move(type), bubbles, cancelable), _text(std::move(text)), _errorID(errorID)
{
}

std::shared_ptr<Event> IOErrorEvent::clone() const
{
    return std::make_shared<IOErrorEvent>(type(), bubbles(), cancelable(), _text, _errorID);
}

std::string IOErrorEvent::toString() const
{
    // The text goes between quotes without escaping, so a quote inside it appears as is in the
    // output.
    return formatToString("IOErrorEvent", "text=\"" + _text + "\" errorID=" + std::to_string(_errorID));
}

} // namespace platform::events
