#include "logic/logic/LogicNodes.h"

#include "logic/NodeRegistry.h"
#include "logic/logic/FlipFlop.h"
#include "logic/logic/Gate.h"
#include "logic/logic/Switch.h"
#include "logic/logic/Value.h"

namespace logic::logic {

void registerLogicNodes()
{
    auto& r = NodeRegistry::instance();
    if (r.has(Value::TYPE)) return;
    const std::string math = "Logic & Math";
    r.registerType<Value>(Value::TYPE, "Number", math);
    r.registerType<Switch>(Switch::TYPE, "Switch", math);
    r.registerType<FlipFlop>(FlipFlop::TYPE, "Toggle Switch", math);
    r.registerType<Gate>(Gate::TYPE, "Logic Gate", math);
}

} // namespace logic::logic
