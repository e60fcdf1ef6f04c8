#include "server/CurrentLevel.h"

#include "core/IEntityLevel.h"
#include "game/ILevel.h"
#include "game/IWorld.h"

namespace server {

std::optional<int> CurrentLevel::id()
{
    auto* world = game::IWorld::get_current();
    auto* level = world ? dynamic_cast<core::IEntityLevel*>(world->get_level()) : nullptr;
    if (!level) return std::nullopt;
    return level->get_id();
}

} // namespace server
