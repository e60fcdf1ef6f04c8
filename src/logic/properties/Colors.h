#pragma once
// Sets one colour multiplier ("red", "green", "blue", "alpha") of the tile of the entity whose graph runs to
// the signal in percent, unclamped (100 leaves the channel as it is). Sends the signal on.

#include "logic/properties/ActionNode.h"

namespace logic::properties {

class Colors : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::properties
