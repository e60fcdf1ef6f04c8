/*
 * Extends the base event with two byte counts, which clone() hands on to the copy and toString()
 * appends to the base text.
 */
#include "platform/events/ProgressEvent.h"

#include <cstdio>

namespace platform::events {

ProgressEvent::ProgressEvent(std::string type, bool bubbles, bool cancelable, double bytesLoaded, double bytesTotal)
    : Event(std::move(type), bubbles, cancelable), _bytesLoaded(bytesLoaded), _bytesTotal(bytesTotal)
{
}

std::shared_ptr<Event> ProgressEvent::clone() const
{
    return std::make_shared<ProgressEvent>(type(), bubbles(), cancelable(), _bytesLoaded, _bytesTotal);
}

std::string ProgressEvent::toString() const
{
    char fields[96];
    // %.15g prints whole counts without decimals and takes at most 22 characters per number, so
    // the text fits in the buffer.
    std::snprintf(fields, sizeof(fields), "bytesLoaded=%.15g bytesTotal=%.15g", _bytesLoaded, _bytesTotal);
    return formatToString("ProgressEvent", fields);
}

} // namespace platform::events
