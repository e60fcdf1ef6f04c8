#pragma once
// Registration of the logic node types (numbers, switches, gates, formulas, easing, saved values, random
// values) in the graph core's node-type registry. Safe to call again.

namespace logic::logic {

void registerLogicNodes();

} // namespace logic::logic
