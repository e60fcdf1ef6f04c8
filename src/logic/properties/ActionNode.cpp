#include "logic/properties/ActionNode.h"

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "platform/physics/Body.h"
#include "platform/runtime/Log.h"
#include "sim/NapePhysics.h"

#include <typeinfo>

namespace logic::properties {

core::EntityClass* ActionNode::entityClassOf() const
{
    return dynamic_cast<core::EntityClass*>(entityClass);
}

// Signals reach these for every entity of every frame: the exact types take the cheap type comparison, anything
// derived from them the full cast.
core::Entity* ActionNode::entityOf(const EntityPtr& entity)
{
    core::IEntity* e = entity.get();
    if (!e) return nullptr;
    if (typeid(*e) == typeid(core::Entity)) return static_cast<core::Entity*>(e);
    return dynamic_cast<core::Entity*>(e);
}

sim::NapePhysics* ActionNode::asNape(core::IPhysics* physics)
{
    if (!physics) return nullptr;
    if (typeid(*physics) == typeid(sim::NapePhysics)) return static_cast<sim::NapePhysics*>(physics);
    return dynamic_cast<sim::NapePhysics*>(physics);
}

core::IPhysics* ActionNode::physicsOf(core::IEntity& entity)
{
    core::IPhysics* physics = entity.physics.get();
    if (!physics) return nullptr;
    // A body object whose engine body is gone (released, or never built) is no body to act on.
    if (auto* nape = asNape(physics); nape && !nape->body) return nullptr;
    return physics;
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
    initNode(host, data, static_cast<int>(inputNames.size()), static_cast<int>(outputNames.size()));
}

void ActionNode::makeDynamic()
{
    if (auto* c = entityClassOf()) c->makeDynamic();
}

} // namespace logic::properties
