/*
 * Keeps one position per entity and lets signals through according to it. The first two inputs
 * only store a position; the third forwards its value when the stored position is not 0. An
 * entity's first signal creates its position from the start value, and a reset erases it, so the
 * next signal begins there again. In the live builder the icon and the button follow the position
 * set last, whichever entity it belongs to.
 */
#include "logic/logic/Switch.h"

#include "app/Builder.h"
#include "components/RadioButton.h"
#include "components/SimpleSprite.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::logic {

void Switch::construct(IBehaviorHost& host, const Value* data)
{
    name = "Switch";
    inputNames = {"off", "on", "in"};
    outputNames = {"out"};
    passIndices = {false, false, true};
    iconName = "switch.png";
    initNode(host, data, 3, 1);
    registerForReset();
    serializable(data, {SavedKey::integer<Switch>(
                           "_startVal", [](const Switch& n) { return n._startVal; },
                           [](Switch& n, int v) { n._startVal = v; })});
}

void Switch::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    int& position = _states.ensure(entity, _startVal);
    // The input's index is itself the position, so the arriving value is ignored: a 7 on "on"
    // stores 1.
    if (inputIndex == 0 || inputIndex == 1) {
        // Setting the position sends nothing and does not light the node.
        position = inputIndex;
        if (app::Builder::live) updateIcon(position != 0);
        return;
    }
    // Leaving before the base call means a closed switch neither lights up nor sends.
    if (position == 0) return;
    Node::evaluate(entity, value, inputIndex);
    evaluateOutputs(entity, value, 0);
}

bool Switch::get_on() const
{
    if (app::Builder::live && _onBtn) return _onBtn->get_selected();
    return _startVal == 1;
}

bool Switch::set_on(bool on)
{
    // Must be assigned before the reset, because resetEntity shows the start position it reads
    // from this field.
    _startVal = on ? 1 : 0;
    reset(true);
    updateIcon(on);
    return on;
}

void Switch::updateIcon(bool on)
{
    if (app::Builder::playOnly) return;
    // Upside down while on; the button shows the same.
    flipIcon(on);
    if (_onBtn) _onBtn->set_selected(on);
}

void Switch::addImage()
{
    Node::addImage();
    updateIcon(get_on());
}

std::optional<int> Switch::stateOf(const EntityPtr& entity)
{
    if (int* p = _states.find(entity)) return *p;
    return std::nullopt;
}

void Switch::reset(bool flag)
{
    for (const auto& e : _states.liveEntities())
        if (e->get_canReset()) resetEntity(*e);
    Node::reset(flag);
}

void Switch::resetEntity(core::IEntity& entity)
{
    _states.erase(entity);
    updateIcon(_startVal == 1);
}

void Switch::makeRenderable(bool force)
{
    Node::makeRenderable(force);
    // The button is built once; a later call finds it and leaves it as it is.
    if (app::Builder::playOnly || !sprite || _onBtn) return;
    _onBtn = components::RadioButton::create(sprite.get(), 3, 98, "", false);
    // Named after the node, so the buttons of two Switch nodes never exclude each other.
    _onBtn->set_groupName("switch-" + get_id());
    _onBtn->set_selected(get_on());
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Switch::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Switch>::create(*this, "logic-math-switch");
}

} // namespace logic::logic
