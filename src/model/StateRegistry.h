#pragma once
// The one registry of known state classes, by full name. States are made only from classes registered here;
// asking for an unknown name is logged and answered with none.

#include "model/StateClass.h"
#include "util/OrderedMap.h"

#include <memory>
#include <string>

namespace model {

class StateRegistry {
public:
    // Registers (or finds) the class of that name. Registering a name again keeps the first registration.
    template <typename T> static const StateClass* add(const std::string& name)
    {
        return addClass(name, [] { return std::static_pointer_cast<FSMState>(std::make_shared<T>()); });
    }
    static const StateClass* addClass(const std::string& name, std::function<std::shared_ptr<FSMState>()> make);
    // The class of that name; logs and returns null when none is registered.
    static const StateClass* byName(const std::string& name);

private:
    static util::OrderedMap<std::string, std::unique_ptr<StateClass>>& classes();
};

} // namespace model
