#pragma once
// Sends the game back to its first level with no persistent objects: the current level's next level becomes
// the first one, and the level switches to it (afresh when it is the same) once its switch delay is out.
// Refused while the current level is still loading.

#include "logic/Node.h"

namespace logic::gameflow {

class RestartGame : public Node {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::gameflow
