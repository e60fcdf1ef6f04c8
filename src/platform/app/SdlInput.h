#pragma once
// The application's translation of SDL's events into the loop's input events: pointer, buttons, wheel, keys
// (SDL key symbols to the display layer's browser-style key codes; letters and digits map by key, whatever the
// layout's shifted character, and charCode gives the character a US layout types), text and the window's size
// and pointer presence. Everything else SDL reports (quit, exposure, user events) is the application's own.

#include "platform/app/InputEvent.h"

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace platform::app {

class SdlInput {
public:
    // The input an SDL event stands for; nothing for events that are not input (or carry none, as a sideways
    // scroll or an empty text).
    static std::optional<InputEvent> translate(const SDL_Event& event);

    // A key with SDL's modifier state (SDL_Keymod bits).
    static KeyInput keyInput(SDL_Keycode key, uint16_t modifiers, bool repeat = false);
    // 0 for a key without a code.
    static unsigned keyCode(SDL_Keycode key);
    // The character the key types with the given modifiers, 0 for none (arrows, function keys, ...).
    static unsigned charCode(SDL_Keycode key, uint16_t modifiers);
    // KeyboardEvent location: left/right for modifier keys, keypad for keypad keys, else standard.
    static int location(SDL_Keycode key);
    // SDL's button number as the loop's button.
    static PointerButton button(uint8_t sdlButton);
};

} // namespace platform::app
