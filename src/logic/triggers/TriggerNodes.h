#pragma once
// Fills the graph core's node-type registry with the trigger node types. Safe to call again.

namespace logic::triggers {

void registerTriggerNodes();

} // namespace logic::triggers
