#pragma once
// The "Size" node: draws the entity whose graph runs at a percentage of its initial scale, on both axes or on
// one; its body follows when the entity is next drawn. Sends the percentage (at least 0) on.

#include "logic/properties/ActionNode.h"

namespace logic::properties {

class Scale : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::properties
