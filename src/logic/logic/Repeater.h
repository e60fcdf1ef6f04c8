#pragma once
// The Repeater node: sends each signal on "in" `runtimeCount` times in a row on "out", each send running its
// whole flow before the next; "count" changes the count for every entity of the class.

#include "logic/Node.h"

namespace logic::logic {

class Repeater : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Repeater";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    // The configured count (saved).
    int repeatCount = 0;
    // The count in use: the configured one until a "count" signal or the panel changes it.
    int runtimeCount = 0;
};

} // namespace logic::logic
