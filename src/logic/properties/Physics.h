#pragma once
// The "Velocity" node: sets the horizontal ("x"), vertical ("y", positive downward) or facing ("forward") speed
// of the body of the entity whose graph runs, replacing that component of its velocity. Sends the signal on.

#include "logic/properties/ActionNode.h"

namespace logic::properties {

class Physics : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::properties
