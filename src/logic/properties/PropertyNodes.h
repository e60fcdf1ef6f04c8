#pragma once
// Registers the property node types (Position, Rotation, Size, Alpha, Flip, Enabled, Colors, Blending,
// Animation, Extractor, Velocity, Material) with the graph core's registry. Safe to call again.

namespace logic::properties {

void registerPropertyNodes();

} // namespace logic::properties
