#pragma once
// Mirrors the entity whose graph runs, left-right or upside down ("flip", "back", "toggle"), and turns its body
// half a turn so that its shape matches the mirrored sprite; rotating attachments are mirrored with it.

#include "logic/properties/ActionNode.h"

namespace logic::properties {

class Flip : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    // Mirror upside down instead of left-right.
    bool vertical = false;
    // The body's new angle is 180 - r instead of r + 180.
    bool globalAxis = false;

private:
    void turnBody(core::Entity& e);
};

} // namespace logic::properties
