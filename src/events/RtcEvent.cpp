/*
 * Pairs a sender-chosen type with the id of one peer; clone copies both with the flags, and
 * toString puts the id in quotes.
 */
#include "events/RtcEvent.h"

namespace events {

RtcEvent::RtcEvent(std::string type, std::string peer, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable), peer(std::move(peer))
{
}

std::shared_ptr<platform::events::Event> RtcEvent::clone() const
{
    return std::make_shared<RtcEvent>(type(), peer, bubbles(), cancelable());
}

std::string RtcEvent::toString() const
{
    return formatToString("RtcEvent", "peer=\"" + peer + "\"");
}

} // namespace events
