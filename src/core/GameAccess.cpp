#include "core/GameAccess.h"

#include "core/IEntityLevel.h"
#include "core/IEntityWorld.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "sim/ISim.h"

#include <typeinfo>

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
    game::ILevel* l = level();
    if (!l) return nullptr;
    // Every move asks for this, and the cross-cast is costly: its result is kept for the last level. An object of
    // the same type at the same address casts to the same place.
    static game::ILevel* lastLevel = nullptr;
    static const std::type_info* lastType = nullptr;
    static IEntityLevel* lastCast = nullptr;
    const std::type_info& type = typeid(*l);
    if (l != lastLevel || !lastType || type != *lastType) {
        lastLevel = l;
        lastType = &type;
        lastCast = dynamic_cast<IEntityLevel*>(l);
    }
    return lastCast;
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
