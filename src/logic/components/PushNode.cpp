/*
 * Translates the three inputs into one push vector and hands it to the subclass's push. Subclasses
 * call constructPush from their construct and supply the operation and the texts.
 */
#include "logic/components/PushNode.h"

#include "core/Entity.h"
#include "core/IEntityClass.h"
#include "platform/runtime/Log.h"

namespace logic::components {

void PushNode::constructPush(IBehaviorHost& host, const Value* data, std::string label, std::string icon)
{
    declare(std::move(label), {"x", "y", "forward"}, {"out", "out", "out"}, {true, true, true}, std::move(icon));
    initDeclared(host, data);
    serializable(data, {});
}

void PushNode::validate()
{
    // Without a class there is nothing to judge, so an earlier error is cleared too.
    if (entityClass && !entityClass->get_moves())
        errorMessage = std::string(notMovableText());
    else
        errorMessage.reset();
}

void PushNode::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    auto* physics = entity ? physicsOf(*entity) : nullptr;
    if (!physics) {
        QLOG(noBodyText());
    } else {
        const double v = value;
        if (inputIndex == 0) {
            push(*physics, v, 0);
        } else if (inputIndex == 1) {
            // Y grows downward, so the sign is flipped: a value of 5 pushes by (0, -5).
            push(*physics, 0, -v);
        } else if (inputIndex == 2) {
            auto* e = entityOf(entity);
            // An entity outside the entity package has no facing here and is pushed to the right.
            const math::Vector2D forward = e ? e->forward : math::Vector2D(1, 0);
            push(*physics, v * forward.x, v * forward.y);
        }
    }
    // Signals go on even when there was no body to push.
    evaluateOutputs(entity, value, inputIndex);
}

} // namespace logic::components
