#pragma once
// A GL 3.3 core context on a hidden 1 x 1 window, for drawing into bitmaps when no application window exists
// (command-line tools, tests of the display list without an application). Made current on creation.

#include <SDL.h>

#include <memory>

namespace platform::display {

class HeadlessGlContext {
public:
    // Null, logged, when SDL video or the GL context cannot be started.
    static std::unique_ptr<HeadlessGlContext> create();
    ~HeadlessGlContext();
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

    void makeCurrent();
    SDL_GLContext context() const { return _context; }

private:
    HeadlessGlContext() = default;

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    bool _ownsVideo = false;
};

} // namespace platform::display
