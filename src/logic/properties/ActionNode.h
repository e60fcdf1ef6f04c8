#pragma once
// The base of the nodes that act on the running game: property, component, HUD and game-flow nodes. It adds to
// Node what they all share: declaring the label, ports, pass-through marks and icon before the base
// construction builds the ports from them, marking the class as dynamically rendered, and reaching the
// entity, its body object and its engine body from a signal without ever failing on a bodiless entity.
//
// A node type's construct runs, in this order: its defaults, declare(...) (and set_active where its
// behaviour needs it), initNode(host, data, inputs, outputs), serializable(data, keys), then its registrations
// (registerForReset for per-entity state, makeDynamic for nodes that move, turn, resize, fade or animate).

#include "core/Entity.h"
#include "logic/Node.h"
#include "sim/NapePhysics.h"

#include <string>
#include <typeinfo>
#include <vector>

namespace core {
class EntityClass;
} // namespace core
namespace platform::physics {
class Body;
}

namespace logic::properties {

class ActionNode : public Node {
public:
    // The entity class behind the node's graph, or null.
    core::EntityClass* entityClassOf() const;

    // The placed entity behind a signal's entity, or null (no entity, or an entity of another kind).
    static core::Entity* entityOf(const EntityPtr& entity);
    // The entity's body object when it has an engine body behind it; null for a bodiless entity.
    static core::IPhysics* physicsOf(core::IEntity& entity);
    // The entity's body object as the simulation's own, or null.
    static sim::NapePhysics* napeOf(core::IEntity& entity);
    // The engine body behind the entity's body object, or null.
    static platform::physics::Body* engineBodyOf(core::IEntity& entity);
    // Marks the entity's move in its level's spatial hash (core::Entity::updateSceneGraph). Every move of every
    // entity asks: an entity marked already, without attachments, is answered from the fields beside its body.
    static void markMoved(const EntityPtr& entity);
    // Makes a static engine body kinematic (a static body inside a space can be neither moved nor turned),
    // logging `logLine` when it does; true when the type changed.
    static bool makeKinematic(core::IEntity& entity, const std::string& logLine);

protected:
    static sim::NapePhysics* asNape(core::IPhysics* physics);
    // Label, port labels, pass-through marks and icon; the port counts follow from the label lists.
    void declare(std::string label, std::vector<std::string> inputLabels, std::vector<std::string> outputLabels,
                 std::vector<bool> passThrough, std::string icon);
    // Runs the base construction with the declared port counts.
    void initDeclared(IBehaviorHost& host, const Value* data);
    // Sets the class's dynamicRender flag and passes it on to its child classes.
    void makeDynamic();
};

// Signals reach these for every entity of every frame, so they are inline: the exact types take the cheap type
// comparison, anything derived from them the full cast.
inline core::Entity* ActionNode::entityOf(const EntityPtr& entity)
{
    core::IEntity* e = entity.get();
    if (!e) return nullptr;
    if (typeid(*e) == typeid(core::Entity)) return static_cast<core::Entity*>(e);
    return dynamic_cast<core::Entity*>(e);
}

inline void ActionNode::markMoved(const EntityPtr& entity)
{
    const core::IEntity* e = entity.get();
    if (!e || (e->movedIn && !e->hasAttachments)) return;
    if (auto* placed = entityOf(entity)) placed->updateSceneGraph();
}

inline sim::NapePhysics* ActionNode::asNape(core::IPhysics* physics)
{
    if (!physics) return nullptr;
    if (typeid(*physics) == typeid(sim::NapePhysics)) return static_cast<sim::NapePhysics*>(physics);
    return dynamic_cast<sim::NapePhysics*>(physics);
}

inline core::IPhysics* ActionNode::physicsOf(core::IEntity& entity)
{
    core::IPhysics* physics = entity.physics.get();
    if (!physics) return nullptr;
    // A body object whose engine body is gone (released, or never built) is no body to act on.
    if (auto* nape = asNape(physics); nape && !nape->body) return nullptr;
    return physics;
}

} // namespace logic::properties
