#pragma once
// Reads the computer's clock once per signal and fires the hour, minute and second of local time and the
// whole seconds since 1970 (UTC), in that order, each output's chain finishing before the next fires.

#include "logic/Node.h"

namespace logic::components {

class Clock : public Node {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::components
