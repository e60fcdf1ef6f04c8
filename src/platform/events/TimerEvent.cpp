/*
 * Adds no data to the base event: clone() is there to keep the derived type, toString() to print
 * its name.
 */
#include "platform/events/TimerEvent.h"

namespace platform::events {

TimerEvent::TimerEvent(std::string type, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable) { }

std::shared_ptr<Event> TimerEvent::clone() const
{
    return std::make_shared<TimerEvent>(type(), bubbles(), cancelable());
}

std::string TimerEvent::toString() const
{
    return formatToString("TimerEvent");
}

} // namespace platform::events
