/*
 * Carries a value of any kind under a type chosen by the sender; clone copies the std::any with
 * its content, and toString tells only whether it holds something.
 */
#include "events/BuilderEvent.h"

namespace events {

BuilderEvent::BuilderEvent(std::string type, std::any data, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable), data(std::move(data))
{
}

std::shared_ptr<platform::events::Event> BuilderEvent::clone() const
{
    return std::make_shared<BuilderEvent>(type(), data, bubbles(), cancelable());
}

std::string BuilderEvent::toString() const
{
    return formatToString("BuilderEvent", std::string("data=") + (data.has_value() ? "set" : "null"));
}

} // namespace events
