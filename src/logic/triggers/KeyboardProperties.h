#pragma once
// The Keyboard node's panel's key names. Only the name table is built here (the Keyboard node's status text
// needs it); the panel itself belongs to the property panels.

#include <string>

namespace logic::triggers {

class KeyboardProperties {
public:
    // The name shown for a display-layer key code: 0 gives "", named keys their names ("Spacebar", "Left",
    // ";" ...), any other code the one character with that code (UTF-8); a code that is no character gives "".
    static std::string codeToString(int code);
};

} // namespace logic::triggers
