#pragma once
// Fires when another entity comes near the entity running the graph. Its targets are one placed entity or every
// entity of a target class and its derived classes; each poll measures the distance to each target (less half
// a grid cell) and reports the first target within the threshold, the nearest one, or every one, by sending
// the target's body position on "x" and "y". Once per entity, or repeatedly with a delay in processed frames.

#include "logic/Node.h"
#include "logic/triggers/EntityTable.h"

#include <memory>
#include <vector>

namespace core {
class EntityClass;
}
namespace platform::events {
class Event;
}

namespace logic::triggers {

class Proximity : public Node {
public:
    inline static const std::string TYPE = "logic.triggers.Proximity";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    bool get_active() const override { return true; }
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;
    void cleanup() override;

    int get_targetEntityId() const { return _targetEntityId; }
    int set_targetEntityId(int v);
    int get_targetClassId() const { return _targetClassId; }
    // Choosing a class drops an entity target.
    int set_targetClassId(int v);
    void updateStatus();

    void spawnHandler(platform::events::Event& event);
    void despawnHandler(platform::events::Event& event);

    int threshold = 32;
    bool once = true;
    bool nearestOnly = false;
    bool firstObject = true;
    bool allObjects = false;
    // Processed frames between two reports of an entity when once is off.
    int delay = 0;
    bool targetsGathered = false;
    // The candidate targets in gathering order; held weakly, so an entity that is gone is skipped.
    std::vector<std::weak_ptr<core::IEntity>> targetEntityList;

private:
    void unlistenOnClasses();

    int _targetEntityId = 0;
    int _targetClassId = 0;
    EntityTable<bool> triggered;
    std::weak_ptr<core::IEntity> targetObject;
    // The classes whose "spawned" and "Despawned" this node listens to.
    std::vector<std::weak_ptr<core::EntityClass>> _listenedClasses;
    bool _releasing = false;
};

} // namespace logic::triggers
