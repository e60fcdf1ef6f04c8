/*
 * Builds the despawn event under its one fixed type; clone keeps both flags and shares the entity,
 * so a copy also holds that entity alive.
 */
#include "events/DespawnEvent.h"

namespace events {

DespawnEvent::DespawnEvent(std::shared_ptr<core::IEntity> entity, bool bubbles, bool cancelable)
    : Event(DESPAWNED, bubbles, cancelable), entity(std::move(entity))
{
}

std::shared_ptr<platform::events::Event> DespawnEvent::clone() const
{
    return std::make_shared<DespawnEvent>(entity, bubbles(), cancelable());
}

std::string DespawnEvent::toString() const
{
    return formatToString("DespawnEvent", std::string("entity=") + (entity ? "set" : "null"));
}

} // namespace events
