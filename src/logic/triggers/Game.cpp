/*
 * Looks up the open game's state for trigger nodes, handing out raw pointers that do not keep the
 * world or level alive.
 */
#include "logic/triggers/Game.h"

#include "game/Level.h"
#include "game/World.h"

namespace logic::triggers {

game::World* Game::world()
{
    return game::World::exists() ? game::World::get_instance().get() : nullptr;
}

game::Level* Game::level()
{
    auto* w = world();
    return w ? w->get_currentLevel().get() : nullptr;
}

int Game::frame()
{
    return game::World::frame;
}

} // namespace logic::triggers
