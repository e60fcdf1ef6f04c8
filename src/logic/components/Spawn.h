#pragma once
// The older spawn node that stored graphs may still hold: inputs "spawn", "x", "y", the entity placed with its
// top-left on the spawn position, no pawn checks, and a reset entity reset instead of released.

#include "logic/components/Spawn2.h"

namespace logic::components {

class Spawn : public Spawn2 {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
};

} // namespace logic::components
