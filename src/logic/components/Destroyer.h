#pragma once
// Removes the entity whose graph fires it from the running game: a particle goes back to its emitter's pool,
// an attached entity leaves its carrier, anything else leaves the level (a saved one as a zombie for the
// level's reset, a run-time one released). "out" fires afterwards, still for that entity.

#include "logic/Node.h"

namespace logic::components {

class Destroyer : public Node {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::components
