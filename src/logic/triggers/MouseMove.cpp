#include "logic/triggers/MouseMove.h"

#include "game/Level.h"
#include "logic/triggers/Game.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "util/NetworkRegistry.h"

namespace logic::triggers {

void MouseMove::construct(IBehaviorHost& host, const Value* data)
{
    initialized = false;
    name = "MouseMove";
    outputNames = {"x", "y"};
    iconName = "cursor.png";
    initNode(host, data, 0, 2);
    // A player's pawn follows its player's pointer on the other players' screens: the level sends it on.
    if (host.get_replicationPolicy() == PAWN) util::NetworkRegistry::get_instance().replicateMouseMove = true;
    isTrigger = true;
    registerForReset();
}

bool MouseMove::get_active() const
{
    auto* level = Game::level();
    if (!initialized) {
        if (level) level->initMouse();
        initialized = true;
    }
    return (level && level->newMouse.has_value()) || util::NetworkRegistry::get_instance().isNetMouseInDirty();
}

void MouseMove::trigger(const EntityPtr& entity, double time)
{
    evaluate(entity, 1);
}

void MouseMove::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // A pawn steered by another player follows that player's pointer, eased towards where it was last reported;
    // the node stops firing for it once it has arrived.
    const auto* cls = entity ? entity->get_entityClass() : nullptr;
    if (cls && cls->get_replicationPolicy() == PAWN && !entity->isMine) {
        auto& registry = util::NetworkRegistry::get_instance();
        const std::string peer = entity->peerController.value_or("");
        if (!registry.isPeerNetMouseInDirty(peer)) return;
        const auto* pointer = registry.getNetMouseIn(peer);
        if (!pointer) return;
        const int x = static_cast<int>(pointer->x);
        const int y = static_cast<int>(pointer->y);
        evaluateOutputs(entity, x, 0);
        evaluateOutputs(entity, y, 1);
        return;
    }
    auto* level = Game::level();
    if (!level || !level->newMouse) return;
    QLOG("handle local mouse move");
    // Read before sending: a flow may move on to another level.
    const platform::geom::Point at = *level->newMouse;
    evaluateOutputs(entity, platform::runtime::NumberFormat::toInt(at.x), 0);
    evaluateOutputs(entity, platform::runtime::NumberFormat::toInt(at.y), 1);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> MouseMove::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<MouseMove>::create(*this, "triggers-mouse-move");
}

} // namespace logic::triggers
