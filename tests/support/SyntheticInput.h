#pragma once
// Input built by hand in the loop's own terms, fed straight to a loop client (the stage) as if the application
// had translated it from the window system. Keys and window events are written as SDL's and translated by the
// application's own translation, so a test names keys as a user presses them.

#include "platform/app/InputEvent.h"
#include "platform/app/SdlInput.h"

#include <SDL.h>

#include <string>

namespace testsupport {

using platform::app::InputEvent;

inline InputEvent mouseMotion(int x, int y)
{
    return InputEvent::pointerMove(x, y);
}

inline InputEvent mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
{
    return InputEvent::pointerButton(down, platform::app::SdlInput::button(button), x, y);
}

inline InputEvent mouseWheel(int notches, bool flipped = false)
{
    return InputEvent::wheel(flipped ? -notches : notches);
}

inline InputEvent key(bool down, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false)
{
    return InputEvent::keyEvent(down, platform::app::SdlInput::keyInput(sym, mod, repeat));
}

inline InputEvent textInput(const std::string& text)
{
    return InputEvent::textInput(text);
}

inline InputEvent pointerLeftWindow()
{
    return InputEvent::pointerLeftWindow();
}

inline InputEvent windowSize(int width, int height)
{
    return InputEvent::windowSize(width, height);
}

} // namespace testsupport
