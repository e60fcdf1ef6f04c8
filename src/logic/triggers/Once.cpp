#include "logic/triggers/Once.h"

#include "logic/SavedKey.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::triggers {

void Once::construct(IBehaviorHost& host, const Value* data)
{
    entities.clear();
    resetOnLevelStart = false;
    name = "Once";
    outputNames = {"out"};
    iconName = "lightning.png";
    initNode(host, data, 0, 1);
    isTrigger = true;
    set_active(true);
    // An absent key keeps the default (false), as a null reads.
    serializable(data, {SavedKey::boolean<Once>(
                           "resetOnLevelStart", [](const Once& n) { return n.resetOnLevelStart; },
                           [](Once& n, bool v) { n.resetOnLevelStart = v; })});
    registerForReset();
}

void Once::trigger(const EntityPtr& entity, double time)
{
    evaluate(entity, 1);
}

void Once::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    if (entities.contains(entity)) return;
    Node::evaluate(entity, value, inputIndex);
    // Marked before sending: a flow that comes back here for the same entity does not fire again.
    entities.set(entity, true);
    evaluateOutputs(entity, 1, inputIndex);
}

void Once::reset(bool flag)
{
    entities.eraseIf([this](const EntityPtr& e, const bool&) { return resetOnLevelStart || e->get_canReset(); });
}

void Once::resetEntity(core::IEntity& entity)
{
    if (resetOnLevelStart || entity.get_canReset()) entities.erase(entity);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Once::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Once>::create(*this, "triggers-once");
}

} // namespace logic::triggers
