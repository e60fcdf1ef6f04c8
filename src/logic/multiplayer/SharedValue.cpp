/*
 * Keeps a number per entity and reports local changes to the network registry under the node's id.
 * Local inputs and values from peers both go through evaluate, where a negative index marks a
 * peer's value and skips the report. In either case the resulting number is sent on the output.
 * The registration follows the node's life: construct makes it, set_id moves it to a new id and
 * cleanup removes it.
 */
#include "logic/multiplayer/SharedValue.h"

#include "app/Builder.h"
#include "core/IEntity.h"
#include "logic/IBehaviorHost.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "util/NetworkRegistry.h"

namespace logic::multiplayer {

void SharedValue::construct(IBehaviorHost& host, const Value* data)
{
    name = "Shared Block";
    inputNames = {"send", "+"};
    outputNames = {"network"};
    passIndices = {true, true};
    iconName = "update.png";
    initNode(host, data, 2, 1);
    serializable(data, {SavedKey::integer<SharedValue>(
                            "startVal", [](const SharedValue& n) { return n.get_startVal(); },
                            [](SharedValue& n, int v) { n.set_startVal(v); }),
                        SavedKey::text<SharedValue>(
                            "tag", [](const SharedValue& n) { return n.get_tag(); },
                            [](SharedValue& n, std::optional<std::string> v) { n.set_tag(std::move(v)); })});
    host.set_networkEnabled(true);
    registerForReset();
    uuid = get_id();
    // Without a shared owner there is nothing to register; the flag then stays false, and set_id
    // and cleanup leave the registry alone.
    if (auto self = std::dynamic_pointer_cast<SharedValue>(weak_from_this().lock())) {
        util::NetworkRegistry::get_instance().registerNode(uuid, self);
        _registered = true;
    }
}

std::string SharedValue::set_id(const std::optional<std::string>& value)
{
    std::string id = Node::set_id(value);
    // Before registration only the base id changes, and construct picks it up afterwards through
    // get_id.
    if (!_registered || id == uuid) return id;
    auto& registry = util::NetworkRegistry::get_instance();
    // The old entry has to go while uuid still holds the old id; after the assignment that name
    // would be lost.
    registry.unregisterNode(uuid);
    uuid = id;
    if (auto self = std::dynamic_pointer_cast<SharedValue>(weak_from_this().lock())) registry.registerNode(uuid, self);
    return id;
}

void SharedValue::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (!entity) {
        // Without an entity there is no value to keep and no id to send it under.
        QLOG("evaluate called with null entity!");
        return;
    }
    // The key is weak, so holding a number does not keep an entity alive. The maps order keys by
    // owner, which stays valid after the entity has expired.
    EntityKey key = entity;
    if (inputIndex == 0 || inputIndex == -1) {
        states[key] = value;
    } else if (inputIndex == 1) {
        // An entity without a number starts from the start value: with a start of 10, 5 on "+"
        // stores 15. If a number exists, try_emplace leaves it and the addition applies to that.
        auto [at, added] = states.try_emplace(key, _startVal);
        at->second += value;
    }
    auto found = states.find(key);
    int current = found != states.end() ? found->second : _startVal;
    if (inputIndex >= 0) {
        auto sent = previousValues.find(key);
        int previous = sent != previousValues.end() ? sent->second : _startVal;
        // Only a number that differs from the last one sent goes out. With a start of 0, a first 5
        // on "send" is reported; a second 5 is not, but still reaches the output.
        if (current != previous) {
            previousValues[key] = current;
            util::NetworkRegistry::get_instance().updateNodeState(entity->get_id(), uuid, current, std::nullopt);
        }
    }
    states[key] = current;
    evaluateOutputs(entity, current, 0);
}

int SharedValue::set_startVal(int value)
{
    _startVal = value;
    if (app::Builder::playOnly) return value;
    if (app::Builder::live)
        for (auto& [key, held] : states)
            if (!key.expired()) held = value;
    return value;
}

void SharedValue::reset(bool flag)
{
    for (auto it = states.begin(); it != states.end();) {
        // Entries of expired entities are removed along with those of resettable ones. erase
        // returns the next entry, so the iterator advances only when nothing was removed.
        auto entity = it->first.lock();
        if (!entity || entity->get_canReset())
            it = states.erase(it);
        else
            ++it;
    }
    Node::reset(flag);
}

void SharedValue::resetEntity(core::IEntity& entity)
{
    // Only a reference is at hand, not a key, so the map is searched by address. An expired key
    // locks to null and matches no entity.
    for (auto& [key, held] : states)
        if (key.lock().get() == &entity) held = _startVal;
}

void SharedValue::cleanup()
{
    if (_registered) {
        util::NetworkRegistry::get_instance().unregisterNode(uuid);
        _registered = false;
    }
    Node::cleanup();
}

std::optional<int> SharedValue::valueFor(const core::IEntity& entity) const
{
    for (const auto& [key, held] : states)
        if (key.lock().get() == &entity) return held;
    return std::nullopt;
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> SharedValue::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<SharedValue>::create(*this, "logic-multiplayer-sharedvalue");
}

} // namespace logic::multiplayer
