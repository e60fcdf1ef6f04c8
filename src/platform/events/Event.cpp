/*
 * Constructs events undispatched and prints them through one formatter that subclasses can reuse
 * for their own fields.
 */
#include "platform/events/Event.h"

namespace platform::events {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : _type(std::move(type)), _bubbles(bubbles), _cancelable(cancelable)
{
}

std::shared_ptr<Event> Event::clone() const
{
    // Built anew, so target, phase, stopped and prevented state start at defaults.
    return std::make_shared<Event>(_type, _bubbles, _cancelable);
}

std::string Event::formatToString(const std::string& className, const std::string& extraFields) const
{
    std::string text = "[" + className + " type=\"" + _type + "\" bubbles=" + (_bubbles ? "true" : "false") +
                       " cancelable=" + (_cancelable ? "true" : "false");
    // The separating space comes from here; callers pass fields without one.
    if (!extraFields.empty()) text += " " + extraFields;
    text += "]";
    return text;
}

std::string Event::toString() const
{
    return formatToString("Event");
}

} // namespace platform::events
