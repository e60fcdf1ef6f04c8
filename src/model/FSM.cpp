/*
 * Runs the state machine: send finds the transition for an event, checks that the current class is
 * among its sources, then exits the old state and makes and enters the new one. `state` and
 * `stateClass` together are the machine's position, and cleanup clears both.
 */
#include "model/FSM.h"

#include "model/StateRegistry.h"
#include "platform/runtime/Log.h"

#include <algorithm>

namespace model {

FSM::FSM(const StateClass* initialState, std::any owner) : owner(std::move(owner))
{
    if (!initialState || !initialState->make) {
        QLOG("ERROR: FSM made without a known initial state; it stays without a state");
        return;
    }
    state = initialState->make();
    // The object that runs enter stays alive through it even if enter itself moves the machine on.
    auto entered = state;
    // `stateClass` is still null here, so an event sent from inside the first enter is refused.
    if (entered) entered->enter(this->owner);
    stateClass = initialState;
}

FSM::FSM(const std::string& initialStateName, std::any owner)
    : FSM(StateRegistry::byName(initialStateName), std::move(owner))
{
}

void FSM::addTransition(std::vector<const StateClass*> from, const StateClass* to, const StateEvent& event)
{
    // The event is the key, so all source classes for one event belong in a single `from` list.
    transitions.set(event, StateTransition(std::move(from), to));
}

bool FSM::send(const StateEvent& event)
{
    const StateTransition* transition = transitions.get(event);
    if (!transition) return false;
    // Classes are compared by address, which works because the StateRegistry keeps one object for
    // each name.
    bool matches =
        stateClass && std::find(transition->from.begin(), transition->from.end(), stateClass) != transition->from.end();
    if (!matches || !transition->to) {
        QLOG("Event '", event, "' invalid while in state '", stateClass ? stateClass->name : "null", "'");
        return false;
    }
    const StateClass* target = transition->to;
    if (auto leaving = state) leaving->exit(owner);
    // Set before enter runs, so an event sent from inside enter is checked against the new class,
    // while exit above still saw the old one.
    stateClass = target;
    QLOG("FSM> Transition to new state:", stateClass->name);
    state = stateClass->make ? stateClass->make() : nullptr;
    // A send from inside enter replaces `state`; the object running enter is kept alive until it returns.
    if (auto entered = state) entered->enter(owner);
    return true;
}

void FSM::think(double dt)
{
    // The copy keeps the state alive if its own think moves the machine on.
    if (auto current = state) current->think(dt, owner);
}

bool FSM::inState(const std::vector<const StateClass*>& states) const
{
    if (!stateClass) return false;
    return std::find(states.begin(), states.end(), stateClass) != states.end();
}

void FSM::cleanup()
{
    state.reset();
    stateClass = nullptr;
}

} // namespace model
