#pragma once
// The open game and its current level as the entity side sees them: each answer is null when there is none,
// so operations on "the current level" change nothing while no level is current.

#include <memory>

namespace game {
class ILevel;
class IWorld;
} // namespace game
namespace render {
class IRenderSurface;
}
namespace sim {
class ISim;
}
namespace util {
class MessageRegistry;
}

namespace core {

class IEntityLevel;
class IEntityWorld;

class GameAccess {
public:
    static game::IWorld* world();
    static IEntityWorld* entityWorld();
    static game::ILevel* level();
    static IEntityLevel* entityLevel();
    // The current level's parts; null when there is no level or it lacks them.
    static std::shared_ptr<sim::ISim> simulator();
    static render::IRenderSurface* renderSurface();
    static util::MessageRegistry* messageRegistry();
    // The current level's id, 0 without one.
    static int levelId();
    // World.paused; false without a world.
    static bool paused();
};

} // namespace core
