#pragma once
// Reads the computer's calendar once per signal and fires the year, the month (January 1), the day of the
// month and the day of the week (Sunday 1 ... Saturday 7) of local time, in that order.

#include "logic/Node.h"

namespace logic::components {

class Calendar : public Node {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::components
