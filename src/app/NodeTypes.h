#pragma once
// Fills the node-type registry with every node type the program knows. Static libraries drop self-registering
// statics, so each node package has one registration call and this is the one place that makes them; the
// controller's start-up and the game packager both call it, so they agree on the known types. Safe to call again.

namespace app {

void registerNodeTypes();

} // namespace app
