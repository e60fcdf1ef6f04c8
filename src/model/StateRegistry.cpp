/*
 * Keeps one StateClass object for each registered name and hands out its address, which FSM
 * compares to tell classes apart.
 */
#include "model/StateRegistry.h"

#include "platform/runtime/Log.h"

namespace model {

util::OrderedMap<std::string, std::unique_ptr<StateClass>>& StateRegistry::classes()
{
    // Made on the first call, so classes can be registered during static initialisation in any
    // order.
    static util::OrderedMap<std::string, std::unique_ptr<StateClass>> table;
    return table;
}

const StateClass* StateRegistry::addClass(const std::string& name, std::function<std::shared_ptr<FSMState>()> make)
{
    auto& table = classes();
    if (auto* existing = table.get(name)) return existing->get();
    // Held by pointer, so its address stays the same however the table grows.
    auto cls = std::make_unique<StateClass>(StateClass{name, std::move(make)});
    const StateClass* raw = cls.get();
    table.set(name, std::move(cls));
    return raw;
}

const StateClass* StateRegistry::byName(const std::string& name)
{
    if (auto* found = classes().get(name)) return found->get();
    QLOG("ERROR: unknown state class '", name, "' refused");
    return nullptr;
}

} // namespace model
