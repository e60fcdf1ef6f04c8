#pragma once
// Pauses the world on "pause" and resumes it on "play". While paused only the triggers marked to run when
// paused (the mouse click) and the mailbox passes run, so "play" has to come from one of those.

#include "logic/Node.h"

namespace logic::gameflow {

class Pause : public Node {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::gameflow
