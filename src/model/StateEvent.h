#pragma once
// The name of an FSM event: a plain string compared exactly ("stateConnect", "stateHost" ...).

#include <string>

namespace model {

using StateEvent = std::string;

} // namespace model
