#pragma once
// Gives the body of the entity whose graph runs one strong push per signal through its impulse operation.

#include "logic/components/PushNode.h"

namespace logic::components {

class Impulse : public PushNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;

protected:
    void push(core::IPhysics& physics, double x, double y) override { physics.applyImpulse(x, y); }
    const char* noBodyText() const override { return "ERROR - cannot add impluse to non-physical object"; }
    const char* notMovableText() const override
    {
        return "This object is not movable, so Impulse will have no effect.";
    }
};

} // namespace logic::components
