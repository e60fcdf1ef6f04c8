/*
 * Joins a link to its ports and takes it apart again. During a drag one end is set and
 * setTargetPort accepts or refuses a port for the other; cleanup then undoes every registration,
 * using the ends while they are still set and clearing them afterwards. Ids come from one
 * program-wide set and are given back in the destructor, so an id stays taken for as long as
 * anything still owns the link.
 */
#include "logic/Link.h"

#include "app/Builder.h"
#include "components/SimpleSprite.h"
#include "logic/Delivery.h"
#include "logic/IBehaviorHost.h"
#include "logic/LiveMode.h"
#include "logic/Node.h"
#include "logic/Port.h"
#include "model/BehaviorComponent.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "ui/Workbench.h"

#include <unordered_set>

namespace logic {

namespace {
std::unordered_set<int>& liveLinkIds()
{
    static std::unordered_set<int> ids;
    return ids;
}
} // namespace

int Link::drawId()
{
    // Random as before, but never the click map's background and never the id of another live link, so every
    // link can be picked with the pointer.
    auto& ids = liveLinkIds();
    for (;;) {
        int id = static_cast<int>(platform::runtime::Random::next() * ID_RANGE);
        // A refused draw is repeated, so the loop relies on live links being far fewer than
        // ID_RANGE. The background, 0x00FF00, is 65280 and thus within the range, which is why it
        // needs its own test.
        if (id < 0 || id >= ID_RANGE || id == CLICKMAP_BACKGROUND || ids.count(id)) continue;
        ids.insert(id);
        return id;
    }
}

size_t Link::liveIds()
{
    return liveLinkIds().size();
}

Link::Link() : linkId(drawId()) { }

void Link::set_input(Port* port)
{
    input = port;
    // Delivery reads these two instead of following `input`, so they change together with it; a
    // null port resets them to null and 0.
    targetNode = port ? port->node : nullptr;
    targetIndex = port ? port->index : 0;
    LinkList::changed();
}

Link::~Link()
{
    liveLinkIds().erase(linkId);
}

bool Link::setTargetPort(Port* port)
{
    if (!port) {
        targetPort = nullptr;
        return true;
    }
    // An end that is already set refuses a port of its own kind: a drag from an output cannot
    // finish on another output.
    if ((port->flow == Port::INPUT && input) || (port->flow == Port::OUTPUT && output)) return false;
    Port* fixed = input ? input : output;
    if (fixed) {
        if (port->node == fixed->node && port->passThrough) return false;
        for (const auto& l : fixed->links) {
            if ((l->input == input && l->output == port) || (l->input == port && l->output == output)) {
                QLOG("[ERROR] Cowardly refusing to duplicate link!");
                return false;
            }
        }
    }
    targetPort = port;
    return true;
}

bool Link::canConnect(Port* in, Port* out) const
{
    if (!in || !out) return false;
    for (const auto& l : in->links) {
        if (l->input == in && l->output == out) {
            QLOG("[ERROR] Cowardly refusing to duplicate link!");
            return false;
        }
    }
    return true;
}

Link::Value Link::data(Value record) const
{
    SavedRecord fields;
    fields.values(record);
    writeData(fields);
    return fields.toValue();
}

void Link::writeData(SavedRecord& record) const
{
    if (input)
        record.text("input_id", input->get_id());
    else
        record.value("input_id", nullptr);
    if (output)
        record.text("output_id", output->get_id());
    else
        record.value("output_id", nullptr);
}

void Link::cleanup()
{
    // The last owners may drop this link below: keep it until the call (or the running flow) returns.
    LinkPtr self = weak_from_this().lock();
    // Outside a flow retire keeps nothing and `self` alone holds the link until the return; inside
    // one, the retired copy outlasts this call.
    Delivery::retire(self);
    QLOG("cleanup link:", linkId);
    colorPorts();
    ui::Workbench::closeWheel();
    if (auto* wb = ui::Workbench::get_inFocus()) wb->removeLink(linkId);
    if (workbench && workbench != ui::Workbench::get_inFocus()) workbench->removeLink(linkId);
    if (input) {
        IBehaviorHost* host = input->node ? input->node->entityClass : nullptr;
        if (host && host->behaviorComponent) host->behaviorComponent->removeLink(this);
        input->removeLink(this);
    }
    if (output) output->removeLink(this);
    if (pendingLink.get() == this) {
        Delivery::retire(pendingLink);
        pendingLink.reset();
    }
    // Cleared this late because the steps above reach the class, its component and both ports
    // through these pointers.
    set_input(nullptr);
    output = nullptr;
    targetPort = nullptr;
    LiveMode::forgetLink(this);
    stopListening();
    if (sprite) {
        if (sprite->parent()) sprite->parent()->removeChild(sprite);
        Delivery::retire(sprite);
    }
    sprite.reset();
    QLOG("link cleaned up");
}

std::string Link::toString() const
{
    return "[Link] from (out):" + (output ? output->toString() : std::string("null")) +
           " <-> to (in):" + (input ? input->toString() : std::string("null"));
}

} // namespace logic
