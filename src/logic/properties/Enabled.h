#pragma once
// Puts the body of the entity whose graph runs into the level's simulation ("true") or takes it out ("false");
// a body taken out stops where it is. Sends the signal on.

#include "logic/properties/ActionNode.h"

namespace logic::properties {

class Enabled : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::properties
