/*
 * Gives action nodes their shared helpers for reaching an entity's class and engine body, and for
 * declaring ports. The body helpers build on each other and pass null along, so callers need a
 * single check at the end.
 */
#include "logic/properties/ActionNode.h"

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "platform/physics/Body.h"
#include "platform/runtime/Log.h"
#include "sim/NapePhysics.h"

namespace logic::properties {

core::EntityClass* ActionNode::entityClassOf() const
{
    return dynamic_cast<core::EntityClass*>(entityClass);
}

sim::NapePhysics* ActionNode::napeOf(core::IEntity& entity)
{
    auto* nape = asNape(entity.physics.get());
    return nape && nape->body ? nape : nullptr;
}

platform::physics::Body* ActionNode::engineBodyOf(core::IEntity& entity)
{
    auto* nape = napeOf(entity);
    return nape ? nape->body.get() : nullptr;
}

bool ActionNode::makeKinematic(core::IEntity& entity, const std::string& logLine)
{
    auto* body = engineBodyOf(entity);
    // Bodies that are missing or not static are left alone, so the log line appears only when the
    // type really changes.
    if (!body || !body->isStatic()) return false;
    QLOG(logLine);
    body->setType(platform::physics::BodyType::KINEMATIC);
    return true;
}

void ActionNode::declare(std::string label, std::vector<std::string> inputLabels, std::vector<std::string> outputLabels,
                         std::vector<bool> passThrough, std::string icon)
{
    name = std::move(label);
    inputNames = std::move(inputLabels);
    outputNames = std::move(outputLabels);
    passIndices = std::move(passThrough);
    iconName = std::move(icon);
}

void ActionNode::initDeclared(IBehaviorHost& host, const Value* data)
{
    // The counts come from the label lists, so declare must have run first; one input label and
    // two output labels build 1 and 2 ports.
    initNode(host, data, static_cast<int>(inputNames.size()), static_cast<int>(outputNames.size()));
}

void ActionNode::makeDynamic()
{
    if (auto* c = entityClassOf()) c->makeDynamic();
}

} // namespace logic::properties
