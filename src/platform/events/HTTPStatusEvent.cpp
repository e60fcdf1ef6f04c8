/*
 * Stores a request's status code unchanged, with no range check, and repeats it in copies and in
 * the log text, for example "status=404".
 */
#include "platform/events/HTTPStatusEvent.h"

namespace platform::events {

HTTPStatusEvent::HTTPStatusEvent(std::string type, bool bubbles, bool cancelable, int status)
    : Event(std::move(type), bubbles, cancelable), _status(status)
{
}

std::shared_ptr<Event> HTTPStatusEvent::clone() const
{
    return std::make_shared<HTTPStatusEvent>(type(), bubbles(), cancelable(), _status);
}

std::string HTTPStatusEvent::toString() const
{
    return formatToString("HTTPStatusEvent", "status=" + std::to_string(_status));
}

} // namespace platform::events
