#pragma once
// Looks along a ray from the entity whose graph runs ("cast") and fires "hit" with the distance between the
// two entities' positions when a qualifying entity's body lies on it, else "miss" with the incoming value.
// "angle" and "length" change the ray for one entity; the others keep the node's settings.

#include "logic/properties/ActionNode.h"

#include <map>
#include <memory>

namespace logic::components {

class RayCast : public properties::ActionNode {
public:
    // One entity's own ray.
    struct State {
        int direction = 0;
        int length = 0;
    };

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    // Drops the records of the entities that may be reset.
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;
    // Also clears the ray the level editor draws for the node.
    void cleanup() override;

    // Entities of this class, or of a class inheriting from it, count as hits; 0: every class.
    int targetClassId = 0;
    // Degrees: 0 right, 90 down, 180 left, 270 up.
    int direction = 0;
    // Pixels.
    int length = 32;
    // Records by entity, held weakly.
    std::map<std::weak_ptr<core::IEntity>, State, std::owner_less<std::weak_ptr<core::IEntity>>> entities;
};

} // namespace logic::components
