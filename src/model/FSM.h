#pragma once
// A finite-state machine whose states are objects of their own classes. An event moves it from its current
// state class to a target class when a transition for the event lists the current class as a source: the old
// state exits, a fresh object of the target class is made and enters. The owner is handed to every state call.

#include "model/FSMState.h"
#include "model/StateClass.h"
#include "model/StateEvent.h"
#include "model/StateTransition.h"
#include "util/OrderedMap.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace model {

class FSM {
public:
    // Makes the initial state and calls its enter inside the constructor. An unknown (null) initial class is
    // logged and the machine stays without a state: events are then refused and think does nothing.
    FSM(const StateClass* initialState, std::any owner);
    // The same with the initial class looked up by its full name in the StateRegistry.
    FSM(const std::string& initialStateName, std::any owner);

    void addTransition(std::vector<const StateClass*> from, const StateClass* to, const StateEvent& event);
    // True when a transition took place.
    bool send(const StateEvent& event);
    void think(double dt);
    // True when the current class is one of `states` (the same class; a base class does not count).
    bool inState(const std::vector<const StateClass*>& states) const;
    // Drops the current state without calling its exit.
    void cleanup();

    std::shared_ptr<FSMState> state;
    const StateClass* stateClass = nullptr;
    util::OrderedMap<std::string, StateTransition> transitions;
    std::any owner;
};

} // namespace model
