#pragma once
// Registers the multiplayer node types (Shared Block, Player Count, Player Check) in the group "Multiplayer".
// Safe to call again.

namespace logic::multiplayer {

void registerMultiplayerNodes();

} // namespace logic::multiplayer
