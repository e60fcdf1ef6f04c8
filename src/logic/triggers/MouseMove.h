#pragma once
// Sends the pointer position on "x" and "y" in every frame in which the pointer has moved: the level's pointer
// point, the same pair for every entity of the class. A pawn of another player follows that player's pointer
// instead, as the multiplayer session reports it.

#include "logic/Node.h"

namespace logic::triggers {

class MouseMove : public Node {
public:
    inline static const std::string TYPE = "logic.triggers.MouseMove";
    // The replication policy of a class whose entities are players' pawns.
    static constexpr int PAWN = 2;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    // Starts the level's pointer tracking on the first poll after a reset; active while the pointer moved.
    bool get_active() const override;
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override { initialized = false; }

    // The level's pointer tracking was started for this node.
    mutable bool initialized = false;
};

} // namespace logic::triggers
