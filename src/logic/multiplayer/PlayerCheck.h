#pragma once
// The "Player Check": routes a signal by whose pawn the entity is: the local player's own pawn goes to "local",
// every other entity (a remote player's pawn, anything that is no pawn) to "remote".

#include "logic/Node.h"

namespace logic::multiplayer {

class PlayerCheck : public Node {
public:
    static inline const std::string NOT_A_PAWN_CLASS = "This block only works with multiplayer: Player objects";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void validate() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex) override;
};

} // namespace logic::multiplayer
