#pragma once
// What the main loop calls into each iteration. The display list's stage implements it; the application owns
// the window, the GL context and the clock, and knows nothing of display objects.

#include <SDL.h>

namespace platform::app {

class LoopClient {
public:
    virtual ~LoopClient() = default;
    // One SDL event (window, pointer, keyboard, text input), in arrival order, before anything else this iteration.
    virtual void handleSdlEvent(const SDL_Event& event) = 0;
    // A frame is due: broadcast "enterFrame", advance tweens and re-check roll-over. `nowMs` is getTimer().
    virtual void enterFrame(long long nowMs) = 0;
    // Draw into the current GL framebuffer when something changed; return true when anything was drawn
    // (the application then presents the frame).
    virtual bool render(int framebufferWidth, int framebufferHeight) = 0;
};

} // namespace platform::app
