/*
 * Holds an integer for each entity and sends it on request. The first input stores and stops
 * there, while the third adds and then runs on into the sending step it shares with the second. An
 * entity without a number gets the start value as soon as one is needed for adding or sending. The
 * label is only a display: the stored numbers are never read back from it.
 */
#include "logic/logic/Value.h"

#include "app/Builder.h"
#include "components/Label.h"
#include "components/SimpleSprite.h"
#include "components/Style.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <cstdint>
#include <string>

namespace logic::logic {

void Value::construct(IBehaviorHost& host, const Node::Value* data)
{
    name = "Number";
    inputNames = {"set", "in", "+"};
    outputNames = {"out"};
    passIndices = {false, true, true};
    initNode(host, data, 3, 1);
    registerForReset();
    serializable(
        data, {SavedKey::integer<Value>(
                   "startVal", [](const Value& n) { return n._startVal; }, [](Value& n, int v) { n.set_startVal(v); }),
               SavedKey::text<Value>(
                   "tag", [](const Value& n) { return n.get_tag(); },
                   [](Value& n, std::optional<std::string> v) { n.set_tag(std::move(v)); })});
}

int Value::wrappingAdd(int a, int b)
{
    // Unsigned addition wraps by definition, where signed overflow would be undefined: 2147483647
    // + 1 gives -2147483648.
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void Value::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (!entity) {
        // A number belongs to an entity: without one there is nothing to set or send.
        QLOG("evaluate called with null entity!");
        return;
    }
    if (inputIndex == 0) {
        _states.set(entity, value);
        if (app::Builder::live && _numberLabel) setNumberText(value);
        return;
    }
    // With a start value of 10 and no number yet, 5 on "+" stores and sends 15. A 99 arriving on
    // "in" afterwards sends 15 again, because that input ignores the arriving value.
    if (inputIndex == 2) {
        int& number = _states.ensure(entity, _startVal);
        number = wrappingAdd(number, value);
        if (app::Builder::live && _numberLabel) setNumberText(number);
    }
    int current = _states.ensure(entity, _startVal);
    evaluateOutputs(entity, current, 0);
}

int Value::set_startVal(int v)
{
    _startVal = v;
    // In play-only mode just the field changes; numbers that entities already hold stay as they
    // are.
    if (app::Builder::playOnly) return v;
    // While live, numbers already held are overwritten as well, so an edit reaches the running
    // game at once.
    if (app::Builder::live)
        for (const auto& e : _states.liveEntities()) _states.set(e, v);
    if (_numberLabel) setNumberText(v);
    return v;
}

std::optional<int> Value::stateOf(const EntityPtr& entity)
{
    if (int* n = _states.find(entity)) return *n;
    return std::nullopt;
}

void Value::reset(bool flag)
{
    // Entities that may not be reset keep their numbers, although the label returns to the start
    // value for the whole node.
    _states.eraseIf([](const core::IEntity& e) { return e.get_canReset(); });
    if (app::Builder::live) setNumberText(_startVal);
    Node::reset(flag);
}

void Value::resetEntity(core::IEntity& entity)
{
    // Unlike reset, this rewrites the entry instead of dropping it, and an entity without a number
    // stays without one.
    if (int* n = _states.find(entity)) *n = _startVal;
}

void Value::makeRenderable(bool force)
{
    Node::makeRenderable(force);
    if (app::Builder::playOnly || !sprite || _numberLabel) return;
    _numberLabel = components::Label::create(sprite.get(), 0, 0, std::to_string(_startVal));
    _numberLabel->setScaleY(2);
    _numberLabel->setScaleX(2);
    _numberLabel->setY(28);
    _numberLabel->set_autoSize(true);
    _numberLabel->get_textField()->setTextColor(components::Style::HIGHLIGHT1);
    _numberLabel->set_text(std::to_string(_startVal));
    _numberLabel->draw();
    centreNumber();
}

void Value::setNumberText(int v)
{
    if (!_numberLabel || !sprite) return;
    _numberLabel->set_text(std::to_string(v));
    _numberLabel->draw();
    centreNumber();
}

// A sprite 100 wide with a label 40 wide gives 50 - 20 = 30, less 26 makes x = 4. Label and sprite
// must both exist, which the callers check; they also set the text first, since the width depends
// on it.
void Value::centreNumber()
{
    using platform::runtime::NumberFormat;
    _numberLabel->setX(NumberFormat::toInt(sprite->width() / 2 - _numberLabel->width() / 2) - 26);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Value::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Value>::create(*this, "logic-math-number");
}

} // namespace logic::logic
