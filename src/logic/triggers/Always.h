#pragma once
// Sends 1 on "out" at every polled frame for every entity of its class.

#include "logic/Node.h"

namespace logic::triggers {

class Always : public Node {
public:
    inline static const std::string TYPE = "logic.triggers.Always";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
};

} // namespace logic::triggers
