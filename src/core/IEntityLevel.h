#pragma once
// What entities, entity classes and particle emitters need of the level they play in, beyond game::ILevel.
// Level implements it beside ILevel; callers find it with a dynamic_cast of the world's current level and do
// nothing when there is none. Everything handed out stays owned by the level.

#include <memory>

namespace platform::display {
class DisplayObjectContainer;
}
namespace render {
class IRenderSurface;
}
namespace util {
class MessageRegistry;
}

namespace core {

class Entity;
class ParticleEmitter;

class IEntityLevel {
public:
    virtual ~IEntityLevel() = default;

    // The level's id on the service; a new entity made in the level takes it.
    virtual int get_id() const = 0;
    // Null while the level has no render surface.
    virtual render::IRenderSurface* get_renderSurface() = 0;
    // Null while the level has no message registry.
    virtual util::MessageRegistry* get_messageRegistry() = 0;
    // The HUD layer above the game; null until the level has built it.
    virtual platform::display::DisplayObjectContainer* get_uiLayer() = 0;
    // The entity's class now has a graph: the level lets it think every frame.
    virtual void makeSmartObject(const std::shared_ptr<Entity>& entity) = 0;
    // The entity's class changed its physics: the level re-files it as dynamic or not.
    virtual void handleDynamic(const std::shared_ptr<Entity>& entity) = 0;
    // Emitters the level thinks every frame; the level holds them.
    virtual void insertEmitter(const std::shared_ptr<ParticleEmitter>& emitter) = 0;
    // Safe while the level walks its emitters.
    virtual void removeEmitter(ParticleEmitter* emitter) = 0;
};

} // namespace core
