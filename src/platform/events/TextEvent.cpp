/*
 * Extends the base event with one string, which clone() passes to the copy and toString() puts
 * between quotes unaltered.
 */
#include "platform/events/TextEvent.h"

namespace platform::events {

TextEvent::TextEvent(std::string type, bool bubbles, bool cancelable, std::string text)
    : Event(std::move(type), bubbles, cancelable), _text(std::move(text))
{
}

std::shared_ptr<Event> TextEvent::clone() const
{
    return std::make_shared<TextEvent>(type(), bubbles(), cancelable(), _text);
}

std::string TextEvent::toString() const
{
    return formatToString("TextEvent", "text=\"" + _text + "\"");
}

} // namespace platform::events
