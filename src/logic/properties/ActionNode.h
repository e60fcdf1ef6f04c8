#pragma once
// The base of the nodes that act on the running game: property, component, HUD and game-flow nodes. It adds to
// Node what they all share: declaring the label, ports, pass-through marks and icon before the base
// construction builds the ports from them, marking the class as dynamically rendered, and reaching the
// entity, its body object and its engine body from a signal without ever failing on a bodiless entity.
//
// A node type's construct runs, in this order: its defaults, declare(...) (and set_active where its
// behaviour needs it), initNode(host, data, inputs, outputs), serializable(data, keys), then its registrations
// (registerForReset for per-entity state, makeDynamic for nodes that move, turn, resize, fade or animate).

#include "logic/Node.h"

#include <string>
#include <vector>

namespace core {
class Entity;
class EntityClass;
class IEntity;
class IPhysics;
} // namespace core
namespace platform::physics {
class Body;
}
namespace sim {
class NapePhysics;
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

} // namespace logic::properties
