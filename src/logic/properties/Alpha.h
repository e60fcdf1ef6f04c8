#pragma once
// Sets the opacity of the entity whose graph runs as a percentage (clamped to 0 ... 100) and sends the clamped
// value on.

#include "logic/properties/ActionNode.h"

namespace logic::properties {

class Alpha : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::properties
