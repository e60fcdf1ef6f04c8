/*
 * Turns one SDL event at a time into at most one input event and keeps no state between calls.
 * translate() picks the kind of event; for keys, keyInput() joins three separate lookups on the
 * same SDL key symbol: key code, US-layout character and location. Of these only the character
 * lookup uses the modifiers, so Shift or Caps Lock leaves the key code alone. An SDL event with no
 * counterpart gives nullopt, but a key with no code still gives an event, with key code 0.
 */
#include "platform/app/SdlInput.h"

#include "platform/display/Keyboard.h"
#include "platform/events/KeyboardEvent.h"

namespace platform::app {

namespace {

// Only the key-code constants of the display layer are read here (they are compile-time values).
using DisplayKeys = display::Keyboard;

} // namespace

unsigned SdlInput::keyCode(SDL_Keycode key)
{
    // SDL's letter symbols are the lowercase ASCII codes, so the offset from SDLK_a carries over
    // to the display layer's run: SDLK_c gives A + 2.
    if (key >= SDLK_a && key <= SDLK_z) return DisplayKeys::A + static_cast<unsigned>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return DisplayKeys::NUMBER_0 + static_cast<unsigned>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return DisplayKeys::F1 + static_cast<unsigned>(key - SDLK_F1);
    // SDL numbers the keypad digits 1 to 9 and then 0, so 0 cannot share this range and has its
    // own case below. Keypad 3 gives NUMPAD_0 + 1 + 2.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return DisplayKeys::NUMPAD_0 + 1 + static_cast<unsigned>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE:
        return DisplayKeys::BACKSPACE;
    case SDLK_TAB:
        return DisplayKeys::TAB;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return DisplayKeys::ENTER;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return DisplayKeys::SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return DisplayKeys::CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return DisplayKeys::ALTERNATE;
    case SDLK_PAUSE:
        return DisplayKeys::PAUSE;
    case SDLK_CAPSLOCK:
        return DisplayKeys::CAPS_LOCK;
    case SDLK_ESCAPE:
        return DisplayKeys::ESCAPE;
    case SDLK_SPACE:
        return DisplayKeys::SPACE;
    case SDLK_PAGEUP:
        return DisplayKeys::PAGE_UP;
    case SDLK_PAGEDOWN:
        return DisplayKeys::PAGE_DOWN;
    case SDLK_END:
        return DisplayKeys::END;
    case SDLK_HOME:
        return DisplayKeys::HOME;
    case SDLK_LEFT:
        return DisplayKeys::LEFT;
    case SDLK_UP:
        return DisplayKeys::UP;
    case SDLK_RIGHT:
        return DisplayKeys::RIGHT;
    case SDLK_DOWN:
        return DisplayKeys::DOWN;
    case SDLK_INSERT:
        return DisplayKeys::INSERT;
    case SDLK_DELETE:
        return DisplayKeys::DELETE;
    case SDLK_KP_0:
        return DisplayKeys::NUMPAD_0;
    case SDLK_KP_MULTIPLY:
        return DisplayKeys::NUMPAD_MULTIPLY;
    case SDLK_KP_PLUS:
        return DisplayKeys::NUMPAD_ADD;
    case SDLK_KP_MINUS:
        return DisplayKeys::NUMPAD_SUBTRACT;
    case SDLK_KP_PERIOD:
        return DisplayKeys::NUMPAD_DECIMAL;
    case SDLK_KP_DIVIDE:
        return DisplayKeys::NUMPAD_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
        return DisplayKeys::NUM_LOCK;
    case SDLK_SCROLLLOCK:
        return DisplayKeys::SCROLL_LOCK;
    case SDLK_SEMICOLON:
        return DisplayKeys::SEMICOLON;
    case SDLK_EQUALS:
        return DisplayKeys::EQUAL;
    case SDLK_COMMA:
        return DisplayKeys::COMMA;
    case SDLK_MINUS:
        return DisplayKeys::MINUS;
    case SDLK_PERIOD:
        return DisplayKeys::PERIOD;
    case SDLK_SLASH:
        return DisplayKeys::SLASH;
    case SDLK_BACKQUOTE:
        return DisplayKeys::BACKQUOTE;
    case SDLK_LEFTBRACKET:
        return DisplayKeys::LEFTBRACKET;
    case SDLK_BACKSLASH:
        return DisplayKeys::BACKSLASH;
    case SDLK_RIGHTBRACKET:
        return DisplayKeys::RIGHTBRACKET;
    case SDLK_QUOTE:
        return DisplayKeys::QUOTE;
    default:
        return 0;
    }
}

unsigned SdlInput::charCode(SDL_Keycode key, uint16_t modifiers)
{
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    bool caps = (modifiers & KMOD_CAPS) != 0;
    if (key >= SDLK_a && key <= SDLK_z) {
        // Shift and Caps Lock cancel each other: with both on, the A key types 'a'; with just one
        // of them, 'A'.
        bool upper = shift != caps;
        return static_cast<unsigned>(upper ? 'A' + (key - SDLK_a) : 'a' + (key - SDLK_a));
    }
    // The keypad digits and operators give their character whatever the modifiers are; Num Lock is
    // not consulted.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<unsigned>('1' + (key - SDLK_KP_1));
    switch (key) {
    // The control characters need cases of their own, because the printable range check after the
    // switch would turn them into 0.
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_DELETE:
        return 127;
    case SDLK_KP_0:
        return '0';
    case SDLK_KP_MULTIPLY:
        return '*';
    case SDLK_KP_PLUS:
        return '+';
    case SDLK_KP_MINUS:
        return '-';
    case SDLK_KP_PERIOD:
        return '.';
    case SDLK_KP_DIVIDE:
        return '/';
    default:
        break;
    }
    // SDL marks keys that have no character, such as arrows and function keys, with a high bit,
    // which puts them far above 126. A layout's own non-ASCII key, such as one for 233, ends here
    // as well.
    if (key < 32 || key > 126) return 0;
    if (!shift) return static_cast<unsigned>(key);
    // US layout shifted characters.
    static constexpr const char* plain = "1234567890-=[]\\;',./`";
    // Pairs with the string above by position, so both must keep the same length and order: ';' is
    // at index 15 in the first and ':' at index 15 here.
    static constexpr const char* shifted = "!@#$%^&*()_+{}|:\"<>?~";
    for (int i = 0; plain[i]; ++i) {
        if (key == plain[i]) return static_cast<unsigned char>(shifted[i]);
    }
    // Printable keys outside the table stay as they are, so Shift with Space still gives 32.
    return static_cast<unsigned>(key);
}

int SdlInput::location(SDL_Keycode key)
{
    using events::KeyboardEvent;
    switch (key) {
    case SDLK_LSHIFT:
    case SDLK_LCTRL:
    case SDLK_LALT:
    case SDLK_LGUI:
        return KeyboardEvent::LEFT;
    case SDLK_RSHIFT:
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_RGUI:
        return KeyboardEvent::RIGHT;
    default:
        break;
    }
    // The range runs from KP_1 to KP_0 because SDL places 0 after 9; written from KP_0 to KP_9 it
    // would match nothing.
    if ((key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_ENTER || key == SDLK_KP_MULTIPLY ||
        key == SDLK_KP_PLUS || key == SDLK_KP_MINUS || key == SDLK_KP_PERIOD || key == SDLK_KP_DIVIDE)
        return KeyboardEvent::NUM_PAD;
    return KeyboardEvent::STANDARD;
}

} // namespace platform::app

namespace platform::app {

// The KMOD_CTRL, KMOD_ALT and KMOD_SHIFT masks each cover the left and right key, so the flags do
// not tell the sides apart; for a modifier key's own event, location does.
KeyInput SdlInput::keyInput(SDL_Keycode key, uint16_t modifiers, bool repeat)
{
    KeyInput k;
    k.keyCode = keyCode(key);
    k.charCode = charCode(key, modifiers);
    k.location = location(key);
    k.ctrl = (modifiers & KMOD_CTRL) != 0;
    k.alt = (modifiers & KMOD_ALT) != 0;
    k.shift = (modifiers & KMOD_SHIFT) != 0;
    k.repeat = repeat;
    return k;
}

// Buttons beyond the usual three, such as the side buttons, all become OTHER and cannot be told
// apart afterwards.
PointerButton SdlInput::button(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return PointerButton::LEFT;
    case SDL_BUTTON_RIGHT:
        return PointerButton::RIGHT;
    case SDL_BUTTON_MIDDLE:
        return PointerButton::MIDDLE;
    default:
        return PointerButton::OTHER;
    }
}

std::optional<InputEvent> SdlInput::translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        return InputEvent::pointerMove(event.motion.x, event.motion.y);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return InputEvent::pointerButton(event.type == SDL_MOUSEBUTTONDOWN, button(event.button.button), event.button.x,
                                         event.button.y);
    case SDL_MOUSEWHEEL: {
        int notches = event.wheel.y;
        // With a flipped wheel SDL reports the opposite sign, so this restores the usual
        // direction: a reported -2 becomes 2.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) return std::nullopt; // a sideways scroll
        return InputEvent::wheel(notches);
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Held keys arrive as further SDL_KEYDOWN events with a non-zero repeat; they are passed
        // on with the flag set, not dropped.
        return InputEvent::keyEvent(event.type == SDL_KEYDOWN,
                                    keyInput(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0));
    case SDL_TEXTINPUT:
        if (event.text.text[0] == '\0') return std::nullopt;
        return InputEvent::textInput(event.text.text);
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL sends this one for size changes made by the user and by the program alike; data1
            // is the width and data2 the height.
            return InputEvent::windowSize(event.window.data1, event.window.data2);
        case SDL_WINDOWEVENT_LEAVE:
            return InputEvent::pointerLeftWindow();
        case SDL_WINDOWEVENT_ENTER:
            return InputEvent::pointerEnteredWindow();
        default:
            return std::nullopt;
        }
    default:
        return std::nullopt;
    }
}

} // namespace platform::app
