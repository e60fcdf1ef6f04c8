#pragma once
// The "Shared Block": a number per entity whose changes made through its inputs go to the other players, and
// whose value received from a peer arrives on its output as if set here (without being sent back). It is
// registered with the network registry under its node id, which the saved graph gives alike on every player.

#include "logic/Node.h"
#include "util/ISharedNode.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace logic::multiplayer {

class SharedValue : public Node, public util::ISharedNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;

    // Input 0 "send" sets the entity's value, 1 "+" adds to it; -1 is a value from a peer.
    void evaluate(const EntityPtr& entity, int value, int inputIndex) override;
    int get_startVal() const { return _startVal; }
    int set_startVal(int value) override;
    // Re-registers under the new id, so the registry always names the node by its current id.
    std::string set_id(const std::optional<std::string>& value) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;
    void cleanup() override;

    // The entity's current value, or nullopt when it has none.
    std::optional<int> valueFor(const core::IEntity& entity) const;

    // The name under which the node is registered (its id).
    std::string uuid;

private:
    using EntityKey = std::weak_ptr<core::IEntity>;
    std::map<EntityKey, int, std::owner_less<EntityKey>> states;
    // The last value sent for each entity; an entity that never sent compares with the start value.
    std::map<EntityKey, int, std::owner_less<EntityKey>> previousValues;
    int _startVal = 0;
    bool _registered = false;
};

} // namespace logic::multiplayer
