/*
 * Adds the game-flow node types to the shared registry. RestartGame is registered first and also
 * serves as the mark that the group has been added, so a later call returns before registering
 * anything twice.
 */
#include "logic/gameflow/GameFlowNodes.h"

#include "logic/NodeRegistry.h"
#include "logic/gameflow/Link.h"
#include "logic/gameflow/NextLevel.h"
#include "logic/gameflow/Pause.h"
#include "logic/gameflow/RestartGame.h"

namespace logic::gameflow {

void registerGameFlowNodes()
{
    auto& registry = NodeRegistry::instance();
    if (registry.has("logic.gameflow.RestartGame")) return;
    const std::string group = "Game Flow";
    registry.registerType<RestartGame>("logic.gameflow.RestartGame", "Restart Game", group);
    registry.registerType<Pause>("logic.gameflow.Pause", "Pause Game", group);
    registry.registerType<NextLevel>("logic.gameflow.NextLevel", "Next Level", group);
    registry.registerType<Link>("logic.gameflow.Link", "Open URL", group);
}

} // namespace logic::gameflow
