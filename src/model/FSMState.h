#pragma once
// A state of an FSM: an object of its own class, made fresh on every entry. Subclasses override any of the
// three hooks; the machine's owner is passed to each of them.

#include <any>

namespace model {

class FSMState {
public:
    virtual ~FSMState() = default;
    virtual void think(double dt, const std::any& owner) { }
    virtual void enter(const std::any& owner) { }
    virtual void exit(const std::any& owner) { }
};

} // namespace model
