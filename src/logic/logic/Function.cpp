/*
 * Turns each incoming integer into another through the function chosen by _mode. evaluate() hands
 * the value to apply(), which computes in floating point and converts back at the end. Mode
 * changes go through set_mode(), which leaves the status text alone, so updateStatus() has to
 * follow.
 */
#include "logic/logic/Function.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>
#include <cmath>

namespace logic::logic {

using platform::runtime::NumberFormat;

void Function::construct(IBehaviorHost& host, const Value* data)
{
    _mode = FUNCTION_SIN;
    name = "Function";
    passIndices = {true};
    inputNames = {"input"};
    outputNames = {"result"};
    iconName = "function.png";
    initNode(host, data, 1, 1);
    // Loading uses set_mode, so an unknown stored text leaves the Sine set above in place.
    serializable(data, {SavedKey::text<Function>(
                           "mode", [](const Function& n) { return std::optional<std::string>(n._mode); },
                           [](Function& n, const std::optional<std::string>& v) { n.set_mode(v); })});
    updateStatus();
}

std::optional<std::string> Function::set_mode(const std::optional<std::string>& text)
{
    if (!text || std::find(modes.begin(), modes.end(), *text) == modes.end()) {
        QLOG("[Function.mode] bad mode set: ", text.value_or("null"));
        return text;
    }
    _mode = *text;
    return text;
}

void Function::updateStatus()
{
    set_status(_mode);
}

// Computes both possible arguments first, then uses the one the mode needs. For Arc Sine, 150
// leaves a remainder of 50, so r is 0.5, the arc is about 0.5236 and the result is 52. An input of
// 100 wraps to 0.
int Function::apply(int value) const
{
    // Holds radians despite its name: 30 becomes 0.523599, whose sine times 100 is just above 50,
    // so 50 is sent.
    const double degrees = static_cast<double>(value) * RADIANS_PER_DEGREE;
    // The remainder keeps the sign of the value, so r lies strictly between -1 and 1.
    const double r = static_cast<double>(value % 100) / 100.0;
    double result = 0;
    if (_mode == FUNCTION_SIN)
        result = std::sin(degrees) * 100;
    else if (_mode == FUNCTION_COS)
        result = std::cos(degrees) * 100;
    else if (_mode == FUNCTION_TAN)
        result = std::tan(degrees) * 100;
    else if (_mode == FUNCTION_ASIN)
        result = std::asin(r) * 100;
    else if (_mode == FUNCTION_ACOS)
        result = std::acos(r) * 100;
    else if (_mode == FUNCTION_ATAN)
        result = std::atan(r) * 100;
    else if (_mode == FUNCTION_ABS)
        // In floating point, so the lowest Int gives the highest rather than itself.
        result = std::fabs(static_cast<double>(value));
    return NumberFormat::toInt(result);
}

void Function::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    evaluateOutputs(entity, apply(value), 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Function::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Function>::create(*this, "logic-math-function");
}

} // namespace logic::logic
