#pragma once
// Pushes the body of the entity whose graph runs through its force operation: fed every frame it acts as a
// steady force (its scale is about 38 times smaller than Impulse's).

#include "logic/components/PushNode.h"

namespace logic::components {

class Motor : public PushNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;

protected:
    void push(core::IPhysics& physics, double x, double y) override { physics.applyForce(x, y); }
    const char* noBodyText() const override { return "ERROR - cannot add force to non-physics object"; }
    const char* notMovableText() const override { return "This object is not movable, so Motor will have no effect."; }
};

} // namespace logic::components
