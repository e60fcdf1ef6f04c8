/*
 * Three stateless translations of an SDL keycode: the number that identifies the key, the
 * character it types under the given modifiers, and its position on the keyboard. None calls
 * another, and the first two give 0 for a key they do not cover. Keys that share a number, such as
 * left and right Shift or main and keypad Enter, are told apart by the position.
 */
#include "platform/display/Keyboard.h"

#include "platform/events/KeyboardEvent.h"

namespace platform::display {

unsigned Keyboard::keyCodeFromSdl(SDL_Keycode key)
{
    // SDL's letter keycodes are the consecutive lower-case ASCII values, so the offset from the
    // first letter is enough: SDLK_c lies 2 past SDLK_a and gives 65 + 2 = 67.
    if (key >= SDLK_a && key <= SDLK_z) return A + static_cast<unsigned>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return NUMBER_0 + static_cast<unsigned>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return F1 + static_cast<unsigned>(key - SDLK_F1);
    // SDL numbers keypad 0 after keypad 9, so this range starts at 1 and the switch handles 0.
    // Keypad 5 gives 96 + 1 + 4 = 101.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return NUMPAD_0 + 1 + static_cast<unsigned>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE:
        return BACKSPACE;
    case SDLK_TAB:
        return TAB;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return ENTER;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return ALTERNATE;
    case SDLK_PAUSE:
        return PAUSE;
    case SDLK_CAPSLOCK:
        return CAPS_LOCK;
    case SDLK_ESCAPE:
        return ESCAPE;
    case SDLK_SPACE:
        return SPACE;
    case SDLK_PAGEUP:
        return PAGE_UP;
    case SDLK_PAGEDOWN:
        return PAGE_DOWN;
    case SDLK_END:
        return END;
    case SDLK_HOME:
        return HOME;
    case SDLK_LEFT:
        return LEFT;
    case SDLK_UP:
        return UP;
    case SDLK_RIGHT:
        return RIGHT;
    case SDLK_DOWN:
        return DOWN;
    case SDLK_INSERT:
        return INSERT;
    case SDLK_DELETE:
        return DELETE;
    case SDLK_KP_0:
        return NUMPAD_0;
    case SDLK_KP_MULTIPLY:
        return NUMPAD_MULTIPLY;
    case SDLK_KP_PLUS:
        return NUMPAD_ADD;
    case SDLK_KP_MINUS:
        return NUMPAD_SUBTRACT;
    case SDLK_KP_PERIOD:
        return NUMPAD_DECIMAL;
    case SDLK_KP_DIVIDE:
        return NUMPAD_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
        return NUM_LOCK;
    case SDLK_SCROLLLOCK:
        return SCROLL_LOCK;
    case SDLK_SEMICOLON:
        return SEMICOLON;
    case SDLK_EQUALS:
        return EQUAL;
    case SDLK_COMMA:
        return COMMA;
    case SDLK_MINUS:
        return MINUS;
    case SDLK_PERIOD:
        return PERIOD;
    case SDLK_SLASH:
        return SLASH;
    case SDLK_BACKQUOTE:
        return BACKQUOTE;
    case SDLK_LEFTBRACKET:
        return LEFTBRACKET;
    case SDLK_BACKSLASH:
        return BACKSLASH;
    case SDLK_RIGHTBRACKET:
        return RIGHTBRACKET;
    case SDLK_QUOTE:
        return QUOTE;
    default:
        return 0;
    }
}

unsigned Keyboard::charCodeFromSdl(SDL_Keycode key, uint16_t modifiers)
{
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    bool caps = (modifiers & KMOD_CAPS) != 0;
    if (key >= SDLK_a && key <= SDLK_z) {
        // Shift and Caps Lock cancel out: with both active a letter is lower case. Caps Lock has
        // no effect on other keys.
        bool upper = shift != caps;
        return static_cast<unsigned>(upper ? 'A' + (key - SDLK_a) : 'a' + (key - SDLK_a));
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<unsigned>('1' + (key - SDLK_KP_1));
    // These cases must precede the range check below, which would turn Delete (127) and the keypad
    // keycodes, all far above 126, into 0.
    switch (key) {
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
    if (key < 32 || key > 126) return 0;
    if (!shift) return static_cast<unsigned>(key);
    // US layout shifted characters.
    static constexpr const char* plain = "1234567890-=[]\\;',./`";
    // Matched to the string above by index, so both must keep the same length and order: Shift
    // with 2 finds index 1 and gives '@'. Space is in neither string and comes back unchanged.
    static constexpr const char* shifted = "!@#$%^&*()_+{}|:\"<>?~";
    for (int i = 0; plain[i]; ++i) {
        if (key == plain[i]) return static_cast<unsigned char>(shifted[i]);
    }
    return static_cast<unsigned>(key);
}

int Keyboard::locationFromSdl(SDL_Keycode key)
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
    // Keypad 0 directly follows keypad 9 in SDL's numbering, so 1 through 0 form one unbroken
    // range.
    if ((key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_ENTER || key == SDLK_KP_MULTIPLY ||
        key == SDLK_KP_PLUS || key == SDLK_KP_MINUS || key == SDLK_KP_PERIOD || key == SDLK_KP_DIVIDE)
        return KeyboardEvent::NUM_PAD;
    return KeyboardEvent::STANDARD;
}

} // namespace platform::display
