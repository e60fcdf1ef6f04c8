/*
 * Passes on a bare type and two flags with no data of its own, so clone rebuilds the whole event
 * from those three.
 */
#include "events/EntityClassEvent.h"

namespace events {

EntityClassEvent::EntityClassEvent(std::string type, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable)
{
}

std::shared_ptr<platform::events::Event> EntityClassEvent::clone() const
{
    return std::make_shared<EntityClassEvent>(type(), bubbles(), cancelable());
}

std::string EntityClassEvent::toString() const
{
    return formatToString("EntityClassEvent");
}

} // namespace events
