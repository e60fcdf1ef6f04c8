#include "logic/triggers/MouseMove.h"

#include "game/Level.h"
#include "logic/triggers/Game.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"

namespace logic::triggers {

void MouseMove::construct(IBehaviorHost& host, const Value* data)
{
    initialized = false;
    name = "MouseMove";
    outputNames = {"x", "y"};
    iconName = "cursor.png";
    initNode(host, data, 0, 2);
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
    return level && level->newMouse.has_value();
}

void MouseMove::trigger(const EntityPtr& entity, double time)
{
    evaluate(entity, 1);
}

void MouseMove::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // A pawn steered by another player follows that player's pointer, which reaches this computer only through
    // the multiplayer session: none here.
    const auto* cls = entity ? entity->get_entityClass() : nullptr;
    if (cls && cls->get_replicationPolicy() == 2 && !entity->isMine) return;
    auto* level = Game::level();
    if (!level || !level->newMouse) return;
    QLOG("handle local mouse move");
    // Read before sending: a flow may move on to another level.
    const platform::geom::Point at = *level->newMouse;
    evaluateOutputs(entity, platform::runtime::NumberFormat::toInt(at.x), 0);
    evaluateOutputs(entity, platform::runtime::NumberFormat::toInt(at.y), 1);
}

} // namespace logic::triggers
