/*
 * Builds the spawn event under its one fixed type; clone shares the entity rather than copying it,
 * and toString only tells whether one is set.
 */
#include "events/SpawnEvent.h"

namespace events {

SpawnEvent::SpawnEvent(std::shared_ptr<core::IEntity> entity, bool bubbles, bool cancelable)
    : Event(SPAWNED, bubbles, cancelable), entity(std::move(entity))
{
}

std::shared_ptr<platform::events::Event> SpawnEvent::clone() const
{
    return std::make_shared<SpawnEvent>(entity, bubbles(), cancelable());
}

std::string SpawnEvent::toString() const
{
    return formatToString("SpawnEvent", std::string("entity=") + (entity ? "set" : "null"));
}

} // namespace events
