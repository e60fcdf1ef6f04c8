/*
 * Draws a rounded random integer between min and max when a signal arrives on "new". Signals on
 * the other two inputs overwrite the limits and send nothing. All nodes draw from one generator,
 * so each draw moves the sequence on for the others.
 */
#include "logic/logic/Random.h"

#include "platform/runtime/NumberFormat.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <chrono>
#include <cmath>

namespace logic::logic {

void Random::construct(IBehaviorHost& host, const Value* data)
{
    name = "Random";
    inputNames = {"new", "min", "max"};
    outputNames = {"out"};
    passIndices = {true, false, false};
    iconName = "dice.png";
    initNode(host, data, 3, 1);
    // The saved fields are the same ones evaluate() overwrites, so there is no separate runtime
    // copy of the range.
    serializable(data, {SavedKey::integer<Random>(
                            "min", [](const Random& n) { return n.min; }, [](Random& n, int v) { n.min = v; }),
                        SavedKey::integer<Random>(
                            "max", [](const Random& n) { return n.max; }, [](Random& n, int v) { n.max = v; })});
}

std::mt19937& Random::engine()
{
    // Created on first use and seeded once; a later seed() replaces that state.
    static std::mt19937 generator(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}

void Random::seed(uint32_t value)
{
    engine().seed(value);
}

int Random::generate() const
{
    // A fraction in [0, 1) from 32 random bits.
    const double r = static_cast<double>(engine()()) / 4294967296.0;
    // The difference in 64 bits: the widest range (lowest to highest Int) does not overflow.
    const double span = static_cast<double>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // A max below min gives a negative span, which still works.
    const double x = span * r + min;
    // Rounds to the nearest integer: with 0 to 10, x = 0.4 gives 0, 0.5 gives 1 and 9.6 gives 10.
    return platform::runtime::NumberFormat::toInt(std::floor(x + 0.5));
}

void Random::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (inputIndex == 1) {
        min = value;
        return;
    }
    if (inputIndex == 2) {
        max = value;
        return;
    }
    evaluateOutputs(entity, generate(), 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Random::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Random>::create(*this, "logic-math-random");
}

} // namespace logic::logic
