/*
 * Splits incoming signals between two outputs by an integer comparison. evaluate() looks up the
 * sender's own number in _entities, falls back to gateVal, and lets passes() choose the output; a
 * signal on the second input replaces the sender's number and goes no further. construct() sets
 * defaults before it reads the stored settings, and writeData() saves gateVal and _mode but not
 * the numbers held per entity.
 */
#include "logic/logic/Filter.h"

#include "app/Builder.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>

namespace logic::logic {

using platform::runtime::Json;

void Filter::construct(IBehaviorHost& host, const Value* data)
{
    gateVal = 0;
    _mode = FILTER_GREATER_THAN;
    name = "Filter";
    passIndices = {true};
    inputNames = {"in", "value"};
    outputNames = {"pass", "fail"};
    iconName = "filter.png";
    initNode(host, data, 2, 2);
    if (data && data->is_object()) {
        // Read directly: a stored mode is taken as it is, without the check of set_mode.
        static const Value NULL_VALUE = nullptr;
        // A missing key is read as null. If no number comes out, gateVal keeps the 0 set above.
        const Value* stored = Json::find(*data, "gateVal");
        auto number = SavedKey::toNumber(stored ? *stored : NULL_VALUE);
        if (number)
            gateVal = SavedKey::truncate(*number);
        else
            QLOG(toString(), " unable to deserialize property:gateVal from data object:", Json::stringify(*data));
        stored = Json::find(*data, "mode");
        auto text = SavedKey::toText(stored ? *stored : NULL_VALUE);
        if (text)
            _mode = *text;
        else {
            // An unreadable mode becomes none instead of going back to "greater than", so passes()
            // then lets everything through.
            _mode = std::nullopt;
            QLOG(toString(), " unable to deserialize property:mode from data object:", Json::stringify(*data));
        }
    }
    registerForReset();
    updateStatus(gateVal);
}

void Filter::writeData(SavedRecord& record) const
{
    record.value("gateVal", gateVal);
    record.text("mode", _mode);
    Node::writeData(record);
}

std::optional<std::string> Filter::set_mode(const std::optional<std::string>& text)
{
    // The null test comes first because the search dereferences the text. A rejected text is still
    // returned, so the result does not tell a caller whether the mode changed.
    if (!text || std::find(modes.begin(), modes.end(), *text) == modes.end()) {
        QLOG("[Filter.mode] bad mode set: ", text.value_or("null"));
        return text;
    }
    _mode = text;
    return text;
}

void Filter::updateStatus(int value)
{
    set_status((_mode ? *_mode + " " : std::string()) + std::to_string(value));
}

bool Filter::passes(int value, int c) const
{
    if (!_mode) return true;
    const std::string& m = *_mode;
    if (m == FILTER_EQUAL_TO) return value == c;
    if (m == FILTER_GREATER_THAN) return value > c;
    if (m == FILTER_GREATER_THAN_OR_EQUAL_TO) return value >= c;
    if (m == FILTER_LESS_THAN) return value < c;
    if (m == FILTER_LESS_THAN_OR_EQUAL_TO) return value <= c;
    if (m == FILTER_NOT_EQUAL_TO) return value != c;
    // Reached when a stored mode matches none of the six texts; such a node passes everything, as
    // one without a mode does.
    return true;
}

std::optional<int> Filter::valueOf(const EntityPtr& entity)
{
    if (int* v = _entities.find(entity)) return *v;
    return std::nullopt;
}

void Filter::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (inputIndex == 0) {
        // The lookup gives a pointer, so a stored 0 counts as the entity's own value and does not
        // fall back to gateVal.
        const int* own = _entities.find(entity);
        const int c = own ? *own : gateVal;
        // With "greater than" and a comparison value of 5, a 6 leaves on output 0 and a 5 on
        // output 1.
        evaluateOutputs(entity, value, passes(value, c) ? 0 : 1);
        return;
    }
    _entities.set(entity, value);
    // The status shows the number that arrived last from whichever entity, while gateVal itself
    // stays unchanged.
    if (app::Builder::live) updateStatus(value);
}

void Filter::reset(bool flag)
{
    for (const auto& e : _entities.liveEntities())
        if (e->get_canReset()) resetEntity(*e);
}

// Erases without asking get_canReset(); reset() makes that check before calling. The entity's next
// signal is compared with gateVal again.
void Filter::resetEntity(core::IEntity& entity)
{
    _entities.erase(entity);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Filter::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Filter>::create(*this, "logic-math-filter");
}

} // namespace logic::logic
