/*
 * Reports a finished version check as one yes-or-no answer under a fixed type; clone repeats the
 * answer and flags, and toString writes the answer as true or false.
 */
#include "events/VersionCheckEvent.h"

namespace events {

VersionCheckEvent::VersionCheckEvent(bool needsUpdate, bool bubbles, bool cancelable)
    : Event(VERSION_CHECK_COMPLETE, bubbles, cancelable), needsUpdate(needsUpdate)
{
}

std::shared_ptr<platform::events::Event> VersionCheckEvent::clone() const
{
    return std::make_shared<VersionCheckEvent>(needsUpdate, bubbles(), cancelable());
}

std::string VersionCheckEvent::toString() const
{
    return formatToString("VersionCheckEvent", std::string("needsUpdate=") + (needsUpdate ? "true" : "false"));
}

} // namespace events
