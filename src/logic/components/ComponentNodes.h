#pragma once
// Registers the component action nodes of spawning, messages, destroying, emitting, attaching, the camera,
// sound, the clock and the mobile devices with their palette labels and groups, and lets a level's unload
// reset the Emit nodes. Safe to call again.

namespace logic::components {

void registerComponentNodes();

} // namespace logic::components
