#pragma once
// What the main loop calls into each iteration. The display list's stage implements it; the application owns
// the window, the GL context and the clock, translates the window system's events into input events, and
// knows nothing of display objects.

#include "platform/app/InputEvent.h"

namespace platform::app {

class LoopClient {
public:
    virtual ~LoopClient() = default;
    // One piece of input (window, pointer, keyboard, text), in arrival order, before anything else this iteration.
    virtual void handleInput(const InputEvent& event) = 0;
    // A frame is due: broadcast "enterFrame", advance tweens and re-check roll-over. `nowMs` is getTimer().
    virtual void enterFrame(long long nowMs) = 0;
    // Draw into the current GL framebuffer when something changed; return true when anything was drawn
    // (the application then presents the frame).
    virtual bool render(int framebufferWidth, int framebufferHeight) = 0;
};

} // namespace platform::app
