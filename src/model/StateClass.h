#pragma once
// A state class as the machine sees it: its full name (package and class, e.g. "server.Connected") for the
// log, and a way to make a new instance with no arguments. State classes are known only through the
// StateRegistry, so a name from anywhere else can never create an arbitrary object.

#include "model/FSMState.h"

#include <functional>
#include <memory>
#include <string>

namespace model {

struct StateClass {
    std::string name;
    std::function<std::shared_ptr<FSMState>()> make;
};

} // namespace model
