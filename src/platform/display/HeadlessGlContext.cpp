/*
 * Sets up an OpenGL 3.3 core context on a hidden 1 by 1 window, so that drawing can happen with
 * nothing on screen. Creation yields a context that is already current, or null with the reason
 * logged.
 */
#include "platform/display/HeadlessGlContext.h"

#include "platform/runtime/Log.h"

namespace platform::display {

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::create()
{
    // Held by the smart pointer from the start, so each early return destroys whatever was built
    // so far.
    std::unique_ptr<HeadlessGlContext> ctx(new HeadlessGlContext());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            QLOG("ERROR: cannot start video for offscreen drawing: ", SDL_GetError());
            return nullptr;
        }
        ctx->_ownsVideo = true;
    }
    // SDL reads these attributes when the window and context are created, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    ctx->_window = SDL_CreateWindow("offscreen", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!ctx->_window) {
        QLOG("ERROR: cannot open a hidden window for offscreen drawing: ", SDL_GetError());
        return nullptr;
    }
    ctx->_context = SDL_GL_CreateContext(ctx->_window);
    if (!ctx->_context) {
        QLOG("ERROR: cannot create an OpenGL 3.3 core context: ", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(ctx->_window, ctx->_context);
    return ctx;
}

HeadlessGlContext::~HeadlessGlContext()
{
    if (_context) {
        // Released first if current, then context, window and video go in reverse order of
        // creation.
        if (SDL_GL_GetCurrentContext() == _context) SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(_context);
    }
    if (_window) SDL_DestroyWindow(_window);
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void HeadlessGlContext::makeCurrent()
{
    SDL_GL_MakeCurrent(_window, _context);
}

} // namespace platform::display
