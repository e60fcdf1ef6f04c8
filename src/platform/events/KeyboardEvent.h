#pragma once
// A key pressed or released, sent to the focus (or the stage) and bubbling to the stage. keyCode is the
// display layer's browser-style code of the key (letters by key, not by character); charCode the character
// typed, 0 for keys without one. Auto-repeat sends "keyDown" again for every repeat.

#include "platform/events/Event.h"

namespace platform::events {

class KeyboardEvent : public Event {
public:
    inline static const std::string KEY_DOWN = "keyDown";
    inline static const std::string KEY_UP = "keyUp";

    // Where the key sits: 0 standard, 1 left, 2 right, 3 numeric keypad.
    enum Location { STANDARD = 0, LEFT = 1, RIGHT = 2, NUM_PAD = 3 };

    KeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false, unsigned charCode = 0,
                  unsigned keyCode = 0, int keyLocation = STANDARD, bool ctrlKey = false, bool altKey = false,
                  bool shiftKey = false);

    unsigned charCode() const { return _charCode; }
    unsigned keyCode() const { return _keyCode; }
    int keyLocation() const { return _keyLocation; }
    bool ctrlKey() const { return _ctrlKey; }
    bool altKey() const { return _altKey; }
    bool shiftKey() const { return _shiftKey; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    unsigned _charCode;
    unsigned _keyCode;
    int _keyLocation;
    bool _ctrlKey;
    bool _altKey;
    bool _shiftKey;
};

} // namespace platform::events
