#pragma once
// What the keyboard dispatcher (ui::KeyHandler) uses of a "Keyboard" trigger node: the key it waits for, the
// key state it is told, the remote-press flag and its network setting. The Keyboard node implements it and
// registers itself with the dispatcher under its key code.

#include <string>

namespace core {
class IEntityClass;
}

namespace logic::triggers {

class IKeyboard {
public:
    virtual ~IKeyboard() = default;

    // The display layer's key code the node waits for.
    virtual int get_keyCode() const = 0;
    // Records that the node's key went down (true) or up (false) and marks the node active; returns the value.
    virtual bool set_keyDown(bool down) = 0;
    // The class whose behaviour graph holds the node; compared by identity with a pawn's class.
    virtual const core::IEntityClass* get_entityClass() const = 0;
    // The node's text form, for log lines.
    virtual std::string toString() const = 0;

    // A remote player's key event for the node's key code waits to be consumed.
    bool remoteActive = false;
    // The node's key presses are shared with the other players (it registers as a networked handler).
    bool networkEnabled = false;
};

} // namespace logic::triggers
