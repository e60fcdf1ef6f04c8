#pragma once
// Sends 1 on "down", "up", "over" or "out" when the pointer presses, releases, enters or leaves an entity of its
// class, or, in global mode, anywhere on the level. Pointer events arrive between frames and are stored in
// tables shared by every MouseClick node; the node fires them when it polls the entity. It keeps working while
// the game is paused.

#include "logic/Node.h"
#include "logic/triggers/EntityTable.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace core {
class EntityClass;
}
namespace game {
class Level;
}
namespace platform::display {
class Sprite;
}
namespace platform::events {
class Event;
}

namespace logic::triggers {

class MouseClick : public Node {
public:
    inline static const std::string TYPE = "logic.triggers.MouseClick";

    // Event type to output index.
    static const std::map<std::string, int>& eventMap();
    // Per entity, the type of its last pointer event not fired yet.
    static inline EntityTable<std::string> mouseEvents;
    // The entity of each pointer target sprite (both held weakly).
    static inline std::map<std::weak_ptr<platform::display::Sprite>, std::weak_ptr<core::IEntity>,
                           std::owner_less<std::weak_ptr<platform::display::Sprite>>>
        spriteToEntity;
    static inline std::string lastGlobalEvent;
    static inline int lastEventFrame = 0;
    // Empties the shared tables (a new game, or between tests).
    static void resetShared();

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    bool get_active() const override;
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void cleanup() override;

    void initGlobalListener();
    void addListeners(const EntityPtr& entity);
    void removeListeners(const EntityPtr& entity);
    void spawnHandler(platform::events::Event& event);
    void despawnHandler(platform::events::Event& event);
    void mouseHandler(platform::events::Event& event);
    void mouseHandlerGlobal(platform::events::Event& event);
    // Sends a click of this player (on its own pawn, or anywhere when `entity` is null) to the other players,
    // when the class is networked and a multiplayer game runs.
    void replicateClick(int eventIndex, const core::IEntity* entity);

    bool global = false;
    bool rightClick = false;
    bool multiTouchSupported = false;
    bool globalClicksHandled = false;
    bool networkEnabled = false;
    std::array<bool, 4> activeOutputs{};

private:
    // The press and release types this node listens to.
    std::pair<std::string, std::string> pressTypes() const;
    void removeGlobalListeners();
    void removeSpriteListeners(platform::display::Sprite& target);

    // Where this node's listeners are: the level sprite of the global ones, the pointer targets, the class.
    std::weak_ptr<game::Level> _globalLevel;
    std::vector<std::weak_ptr<platform::display::Sprite>> _targets;
    std::weak_ptr<core::EntityClass> _listenedClass;
    bool _releasing = false;
};

} // namespace logic::triggers
