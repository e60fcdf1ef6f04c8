#pragma once
// A small per-entity record of node extras, made by the entity on first use and owned by it. The per-entity
// state of node types lives inside the nodes; this holds only what a node type needs on the entity itself.

namespace logic {

struct NodeStates {
    // The processed frame at which a Proximity trigger of the entity last found a target in range.
    int lastProximityFrame = 0;
};

} // namespace logic
