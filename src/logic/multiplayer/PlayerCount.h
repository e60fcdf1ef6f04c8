#pragma once
// The "Player Count": a trigger that fires the number of players (the local one included) whenever players
// connect or leave, in the whole game or, with levelOnly, in the current level. It starts listening once the
// running multiplayer controller reports its connection; without a controller it never fires.

#include "logic/Node.h"
#include "platform/events/Connection.h"

#include <vector>

namespace logic::multiplayer {

class PlayerCount : public Node {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex) override;
    void initialize(platform::events::Event& event);
    void handlePeerUpdate(platform::events::Event& event);
    void cleanup() override;

    int playerCount = 0;
    bool initialized = false;
    bool levelOnly = false;

private:
    platform::events::Connection _complete;
    std::vector<platform::events::Connection> _peerEvents;
};

} // namespace logic::multiplayer
