#pragma once
// One transition of an FSM: the source state classes in which its event is accepted, and the target.

#include "model/StateClass.h"

#include <vector>

namespace model {

class StateTransition {
public:
    StateTransition(std::vector<const StateClass*> from, const StateClass* to) : from(std::move(from)), to(to) { }

    std::vector<const StateClass*> from;
    const StateClass* to;
};

} // namespace model
