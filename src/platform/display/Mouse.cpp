/*
 * Records pointer visibility in one process-wide flag, initially true. Before SDL video starts,
 * hiding or showing changes only the flag, which visibility queries read.
 */
#include "platform/display/Mouse.h"

#include <SDL.h>

namespace platform::display {

namespace {
bool& visibleFlag()
{
    static bool visible = true;
    return visible;
}
} // namespace

void Mouse::hide()
{
    visibleFlag() = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

void Mouse::show()
{
    visibleFlag() = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
}

bool Mouse::isVisible()
{
    return visibleFlag();
}

} // namespace platform::display
