#pragma once
// Registers the game-flow node types with their palette labels in the group "Game Flow". Safe to call again.

namespace logic::gameflow {

void registerGameFlowNodes();

} // namespace logic::gameflow
