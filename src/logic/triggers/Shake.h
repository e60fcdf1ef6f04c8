#pragma once
// The device-shake trigger of the mobile group. This platform has no shake sensor: the node is never active
// and sends nothing, and the rest of its graph runs unchanged.

#include "logic/Node.h"

namespace logic::triggers {

class Shake : public Node {
public:
    inline static const std::string TYPE = "logic.triggers.Shake";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override { }
    void reset(bool flag) override;
};

} // namespace logic::triggers
