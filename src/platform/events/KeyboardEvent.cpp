/*
 * An immutable record of one key action: the constructor sets every field, and clone() and
 * toString() read them back.
 */
#include "platform/events/KeyboardEvent.h"

namespace platform::events {

KeyboardEvent::KeyboardEvent(std::string type, bool bubbles, bool cancelable, unsigned charCode, unsigned keyCode,
                             int keyLocation, bool ctrlKey, bool altKey, bool shiftKey)
    : Event(std::move(type), bubbles, cancelable), _charCode(charCode), _keyCode(keyCode), _keyLocation(keyLocation),
      _ctrlKey(ctrlKey), _altKey(altKey), _shiftKey(shiftKey)
{
}

std::shared_ptr<Event> KeyboardEvent::clone() const
{
    // Arguments go by position, and neighbouring ones share a type, so a swapped pair such as
    // charCode and keyCode would still compile.
    return std::make_shared<KeyboardEvent>(type(), bubbles(), cancelable(), _charCode, _keyCode, _keyLocation, _ctrlKey,
                                           _altKey, _shiftKey);
}

std::string KeyboardEvent::toString() const
{
    auto flag = [](bool b) { return b ? "true" : "false"; };
    // Each flag's text joins a std::string already built on its left; codes print as decimal
    // numbers, so charCode 97 gives "charCode=97".
    return formatToString("KeyboardEvent",
                          "charCode=" + std::to_string(_charCode) + " keyCode=" + std::to_string(_keyCode) +
                              " keyLocation=" + std::to_string(_keyLocation) + " ctrlKey=" + flag(_ctrlKey) +
                              " altKey=" + flag(_altKey) + " shiftKey=" + flag(_shiftKey));
}

} // namespace platform::events
