/*
 * Sends each signal on unchanged through one of two outputs, chosen by the entity's class and its
 * isMine flag. The same pawn test serves validate, which checks the class the node's graph belongs
 * to, and evaluate, which checks the class of the arriving entity.
 */
#include "logic/multiplayer/PlayerCheck.h"

#include "core/IEntity.h"
#include "logic/IBehaviorHost.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "util/ReplicationPolicy.h"

namespace logic::multiplayer {

namespace {

bool isPawnClass(const core::IEntityClass* entityClass)
{
    return entityClass && entityClass->get_replicationPolicy() == util::ReplicationPolicy::Pawn;
}

} // namespace

void PlayerCheck::construct(IBehaviorHost& host, const Value* data)
{
    name = "Player Check";
    inputNames = {"in"};
    outputNames = {"local", "remote"};
    passIndices = {true, true};
    iconName = "sitemap_image.png";
    initNode(host, data, 1, 2);
}

// Clears an earlier message too, so a class that has become a pawn class stops showing the error.
void PlayerCheck::validate()
{
    if (isPawnClass(entityClass))
        errorMessage.reset();
    else
        errorMessage = NOT_A_PAWN_CLASS;
}

void PlayerCheck::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    QLOG("playercheck eval");
    Node::evaluate(entity, value, inputIndex);
    // All three conditions must hold for "local"; a signal without an entity therefore goes to
    // "remote".
    if (entity && isPawnClass(entity->get_entityClass()) && entity->isMine) {
        QLOG("playercheck local:", value);
        evaluateOutputs(entity, value, 0);
    } else {
        QLOG("playercheck remote:", value);
        evaluateOutputs(entity, value, 1);
    }
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> PlayerCheck::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<PlayerCheck>::create(*this, "multiplayer-playercheck");
}

} // namespace logic::multiplayer
