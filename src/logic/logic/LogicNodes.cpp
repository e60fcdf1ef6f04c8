/*
 * Enters the logic node classes in the shared node registry, giving each its type key, a label and
 * a palette group. The keys come from the classes' own TYPE constants, while labels may differ
 * from class names: FlipFlop is listed as "Toggle Switch" and Storage as "Save".
 */
#include "logic/logic/LogicNodes.h"

#include "logic/NodeRegistry.h"
#include "logic/logic/DeviceCheck.h"
#include "logic/logic/Ease.h"
#include "logic/logic/Expression.h"
#include "logic/logic/Filter.h"
#include "logic/logic/FlipFlop.h"
#include "logic/logic/Function.h"
#include "logic/logic/Gate.h"
#include "logic/logic/Random.h"
#include "logic/logic/Repeater.h"
#include "logic/logic/Storage.h"
#include "logic/logic/Switch.h"
#include "logic/logic/Value.h"

namespace logic::logic {

void registerLogicNodes()
{
    auto& r = NodeRegistry::instance();
    // Value stands for the whole set because it is registered first. Registering it elsewhere
    // beforehand would make this call skip all the others.
    if (r.has(Value::TYPE)) return;
    const std::string math = "Logic & Math";
    r.registerType<Value>(Value::TYPE, "Number", math);
    r.registerType<Switch>(Switch::TYPE, "Switch", math);
    r.registerType<FlipFlop>(FlipFlop::TYPE, "Toggle Switch", math);
    r.registerType<Gate>(Gate::TYPE, "Logic Gate", math);
    // Save and Device Check go to groups of their own instead of the shared math group.
    r.registerType<Storage>(Storage::TYPE, "Save", "Game Flow");
    r.registerType<Repeater>(Repeater::TYPE, "Repeater", math);
    r.registerType<Random>(Random::TYPE, "Random", math);
    r.registerType<DeviceCheck>(DeviceCheck::TYPE, "Device Check", "Mobile Device");
    // Function comes from stored graphs and bundles only: no palette group, so the palette shows no button.
    r.registerType<Function>(Function::TYPE, "Function", "");
    r.registerType<Filter>(Filter::TYPE, "Filter", math);
    r.registerType<Expression>(Expression::TYPE, "Expression", math);
    r.registerType<Ease>(Ease::TYPE, "Ease", math);
}

} // namespace logic::logic
