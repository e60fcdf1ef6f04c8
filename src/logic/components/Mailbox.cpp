/*
 * Turns a stored message into a graph signal. The mailbox pass calls trigger, which fetches the
 * value waiting under this node's name and feeds it to evaluate as input 0, and evaluate sends it
 * to the output.
 */
#include "logic/components/Mailbox.h"

#include "core/Entity.h"
#include "logic/components/PlayAccess.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::components {

void Mailbox::construct(IBehaviorHost& host, const Value* data)
{
    name = "Mailbox";
    iconName = "mailbox.png";
    outputNames = {"out"};
    initNode(host, data, 0, 1);
    serializable(data, {SavedKey::text<Mailbox>(
                           "msg", [](const Mailbox& n) { return std::optional<std::string>(n._msg); },
                           [](Mailbox& n, const std::optional<std::string>& v) { n.set_msg(v); })});
    // Shows the name even when it is still the default and no setter ran.
    set_status(_msg);
}

void Mailbox::set_msg(const std::optional<std::string>& value)
{
    _msg = value.value_or("");
    set_status(_msg);
}

void Mailbox::trigger(const EntityPtr& entity, double)
{
    auto e = PlayAccess::entity(entity);
    // Without a message of this name the pass ends here and "out" stays silent.
    if (!e || !e->hasMessage(_msg)) return;
    int value = e->fetchMessage(_msg);
    // This copy holds the entity alive while the graph runs, whatever happens to the caller's
    // reference.
    EntityPtr keep = entity;
    evaluate(keep, value, 0);
}

void Mailbox::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    evaluateOutputs(entity, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Mailbox::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Mailbox>::create(*this, "triggers-mailbox");
}

} // namespace logic::components
