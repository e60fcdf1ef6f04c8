#pragma once
// Sets ("set") or adds to ("add") the rotation of the entity whose graph runs, in degrees, and sends the
// resulting angle on. A static body is made kinematic first, since a static body cannot turn.

#include "logic/properties/ActionNode.h"

namespace logic::properties {

class Rotation : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::properties
