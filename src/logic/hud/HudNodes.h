#pragma once
// Registers the HUD node types (Label, Bar, Alert, Cursor) with the node-type registry. Safe to call again.

namespace logic::hud {

void registerHudNodes();

} // namespace logic::hud
