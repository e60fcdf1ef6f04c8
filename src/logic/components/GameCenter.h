#pragma once
// Reports scores to a leaderboard of the platform's game service and shows it. The first node made in a run
// signs the player in; the desktop has no game service, so the calls have no effect there.

#include "logic/Node.h"

#include <string>

namespace logic::components {

class GameCenter : public Node {
public:
    // The game service was asked to sign the player in (once per run).
    static inline bool gcInitialized = false;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    std::string leaderboardID = "default";
};

} // namespace logic::components
