#include "server/CurrentLevel.h"

#include "core/GameAccess.h"
#include "core/IEntityLevel.h"
#include "game/ILevel.h"
#include "game/IWorld.h"

namespace server {

std::optional<int> CurrentLevel::id()
{
    // The level's cross-cast is kept by GameAccess: every message sent or received asks for it.
    auto* level = core::GameAccess::entityLevel();
    if (!level) return std::nullopt;
    return level->get_id();
}

} // namespace server
