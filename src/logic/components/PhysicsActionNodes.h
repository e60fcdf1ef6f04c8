#pragma once
// Registers the node types that act on entities and their bodies: the property nodes and the Motor, Impulse,
// PointAt and RayCast components. Safe to call again.

namespace logic::components {

void registerPhysicsActionNodes();

} // namespace logic::components
