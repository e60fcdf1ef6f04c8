/*
 * Builds the inheritance event under its one fixed type; clone keeps both flags and shares the
 * entity class, while toString tells only whether a class is set.
 */
#include "events/InheritanceEvent.h"

namespace events {

InheritanceEvent::InheritanceEvent(std::shared_ptr<core::EntityClass> entityClass, bool bubbles, bool cancelable)
    : Event(UPDATE, bubbles, cancelable), entityClass(std::move(entityClass))
{
}

std::shared_ptr<platform::events::Event> InheritanceEvent::clone() const
{
    return std::make_shared<InheritanceEvent>(entityClass, bubbles(), cancelable());
}

std::string InheritanceEvent::toString() const
{
    return formatToString("InheritanceEvent", std::string("entityClass=") + (entityClass ? "set" : "null"));
}

} // namespace events
