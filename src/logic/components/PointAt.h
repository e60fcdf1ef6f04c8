#pragma once
// Turns the entity whose graph runs toward a point whose x and y arrive as two signals within one processed
// frame, and sends the new angle (whole degrees, 0 right, 90 down) on. Each entity's coordinates of the frame
// are kept in a FrameData record for the node's life, also while the entity is out of play.

#include "logic/components/FrameData.h"
#include "logic/properties/ActionNode.h"

#include <map>
#include <memory>

namespace logic::components {

class PointAt : public properties::ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    // Records by entity, held weakly: a record never keeps its entity alive; records of released entities are
    // dropped as the map grows.
    std::map<std::weak_ptr<core::IEntity>, FrameData, std::owner_less<std::weak_ptr<core::IEntity>>> states;

private:
    void pruneReleased();
    size_t _pruneAt = 64;
};

} // namespace logic::components
