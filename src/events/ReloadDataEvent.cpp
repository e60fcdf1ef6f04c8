/*
 * Carries nothing beyond the type given by its sender, so listeners tell a level reload from a
 * game reload by type alone.
 */
#include "events/ReloadDataEvent.h"

namespace events {

ReloadDataEvent::ReloadDataEvent(std::string type, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable)
{
}

std::shared_ptr<platform::events::Event> ReloadDataEvent::clone() const
{
    return std::make_shared<ReloadDataEvent>(type(), bubbles(), cancelable());
}

std::string ReloadDataEvent::toString() const
{
    return formatToString("ReloadDataEvent");
}

} // namespace events
