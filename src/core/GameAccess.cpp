#include "core/GameAccess.h"

#include "core/IEntityLevel.h"
#include "core/IEntityWorld.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "sim/ISim.h"

namespace core {

game::IWorld* GameAccess::world()
{
    return game::IWorld::get_current();
}

IEntityWorld* GameAccess::entityWorld()
{
    return dynamic_cast<IEntityWorld*>(world());
}

game::ILevel* GameAccess::level()
{
    auto* w = world();
    return w ? w->get_level() : nullptr;
}

IEntityLevel* GameAccess::entityLevel()
{
    return dynamic_cast<IEntityLevel*>(level());
}

std::shared_ptr<sim::ISim> GameAccess::simulator()
{
    auto* l = level();
    return l ? l->get_simulator() : nullptr;
}

render::IRenderSurface* GameAccess::renderSurface()
{
    auto* l = entityLevel();
    return l ? l->get_renderSurface() : nullptr;
}

util::MessageRegistry* GameAccess::messageRegistry()
{
    auto* l = entityLevel();
    return l ? l->get_messageRegistry() : nullptr;
}

int GameAccess::levelId()
{
    auto* l = entityLevel();
    return l ? l->get_id() : 0;
}

bool GameAccess::paused()
{
    auto* w = world();
    return w && w->paused;
}

} // namespace core
