/*
 * Adds the multiplayer node classes to the shared node registry, each with its type name, label
 * and group.
 */
#include "logic/multiplayer/MultiplayerNodes.h"

#include "logic/NodeRegistry.h"
#include "logic/multiplayer/PlayerCheck.h"
#include "logic/multiplayer/PlayerCount.h"
#include "logic/multiplayer/SharedValue.h"

namespace logic::multiplayer {

void registerMultiplayerNodes()
{
    auto& registry = NodeRegistry::instance();
    // One name stands for all three, since they are only registered together here; a repeated call
    // changes nothing.
    if (registry.has("logic.multiplayer.SharedValue")) return;
    registry.registerType<SharedValue>("logic.multiplayer.SharedValue", "Shared Block", "Multiplayer");
    registry.registerType<PlayerCount>("logic.multiplayer.PlayerCount", "Player Count", "Multiplayer");
    registry.registerType<PlayerCheck>("logic.multiplayer.PlayerCheck", "Player Check", "Multiplayer");
}

} // namespace logic::multiplayer
