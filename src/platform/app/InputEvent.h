#pragma once
// One piece of user input in the loop's own terms, free of any window system: the application translates what
// its window reports into these and hands them to the loop client in arrival order. Coordinates are window
// pixels (one stage pixel each); keys carry the display layer's key codes (platform::display::Keyboard).

#include <string>
#include <utility>

namespace platform::app {

enum class PointerButton { LEFT, RIGHT, MIDDLE, OTHER };

struct KeyInput {
    unsigned keyCode = 0; // 0: a key without a code
    unsigned charCode = 0; // the character the key types, 0 for none
    int location = 0; // KeyboardEvent location: standard, left, right or keypad
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool repeat = false; // an auto-repeated key-down
};

struct InputEvent {
    enum class Kind {
        POINTER_MOVE,
        BUTTON_DOWN,
        BUTTON_UP,
        WHEEL,
        KEY_DOWN,
        KEY_UP,
        TEXT,
        WINDOW_SIZE,
        POINTER_LEFT_WINDOW,
        POINTER_ENTERED_WINDOW,
    };

    Kind kind = Kind::POINTER_MOVE;
    double x = 0; // pointer events: where the pointer is
    double y = 0;
    PointerButton button = PointerButton::LEFT;
    int notches = 0; // wheel: positive away from the user
    KeyInput key;
    std::string text; // typed text, already composed (UTF-8)
    int width = 0; // the window's new size
    int height = 0;

    static InputEvent pointerMove(double x, double y)
    {
        InputEvent e;
        e.kind = Kind::POINTER_MOVE;
        e.x = x;
        e.y = y;
        return e;
    }
    static InputEvent pointerButton(bool down, PointerButton button, double x, double y)
    {
        InputEvent e = pointerMove(x, y);
        e.kind = down ? Kind::BUTTON_DOWN : Kind::BUTTON_UP;
        e.button = button;
        return e;
    }
    static InputEvent wheel(int notches)
    {
        InputEvent e;
        e.kind = Kind::WHEEL;
        e.notches = notches;
        return e;
    }
    static InputEvent keyEvent(bool down, const KeyInput& key)
    {
        InputEvent e;
        e.kind = down ? Kind::KEY_DOWN : Kind::KEY_UP;
        e.key = key;
        return e;
    }
    static InputEvent textInput(std::string text)
    {
        InputEvent e;
        e.kind = Kind::TEXT;
        e.text = std::move(text);
        return e;
    }
    static InputEvent windowSize(int width, int height)
    {
        InputEvent e;
        e.kind = Kind::WINDOW_SIZE;
        e.width = width;
        e.height = height;
        return e;
    }
    static InputEvent pointerLeftWindow()
    {
        InputEvent e;
        e.kind = Kind::POINTER_LEFT_WINDOW;
        return e;
    }
    static InputEvent pointerEnteredWindow()
    {
        InputEvent e;
        e.kind = Kind::POINTER_ENTERED_WINDOW;
        return e;
    }
};

} // namespace platform::app
