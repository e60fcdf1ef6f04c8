#pragma once
// Places the entity whose graph runs: sets its x or y, or moves it along x or y, in pixels or in grid cells, by
// putting its body at the new place; sends the resulting coordinate (pixels) on.

#include "logic/properties/ActionNode.h"

namespace logic::properties {

class Position : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    // Signals are pixels (true) or grid cells (false).
    bool pixelUnits = true;
    // Every move also stops the body.
    bool resetVelocity = false;
};

} // namespace logic::properties
