#pragma once
// Touch input is not offered on the desktop: the pointer is always the mouse and no touch events are sent.
// The input mode is kept only so that it reads back as set.

namespace platform::display {

enum class MultitouchInputMode { NONE, GESTURE, TOUCH_POINT };

class Multitouch {
public:
    static bool supportsTouchEvents() { return false; }
    static int maxTouchPoints() { return 0; }
    static MultitouchInputMode inputMode() { return mode(); }
    static void setInputMode(MultitouchInputMode value) { mode() = value; }

private:
    static MultitouchInputMode& mode()
    {
        static MultitouchInputMode m = MultitouchInputMode::NONE;
        return m;
    }
};

} // namespace platform::display
