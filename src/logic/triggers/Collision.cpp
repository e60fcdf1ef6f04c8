/*
 * Turns physics contacts into "hit" signals in two stages. At reset the node counts its target on
 * its own class and puts begin-contact listeners into the current space; their callback only works
 * out a direction and records the contact on the entity. Later trigger reads those records,
 * applies the delay and picks the other entities, and evaluate checks the side before sending. The
 * two stages share the entity's collision tables, and the other entity's id travels through
 * evaluate as the input index.
 */
#include "logic/triggers/Collision.h"

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/SavedKey.h"
#include "logic/triggers/Game.h"
#include "platform/physics/Body.h"
#include "platform/physics/InteractionListener.h"
#include "platform/physics/Space.h"
#include "platform/runtime/Log.h"
#include "sim/CollisionListenerRegistry.h"
#include "sim/NapeSim.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <cmath>

namespace logic::triggers {

using platform::physics::CbType;
using platform::physics::InteractionListener;

namespace {

// Null without a world, and also when the library item with this id is not an entity class, so
// callers must test the result.
std::shared_ptr<core::EntityClass> collisionClass(int id)
{
    auto* world = Game::world();
    return world ? std::dynamic_pointer_cast<core::EntityClass>(world->library.byId(id)) : nullptr;
}

// The entity a body belongs to, or null.
std::shared_ptr<core::Entity> entityOfBody(const std::shared_ptr<platform::physics::Body>& body)
{
    if (!body) return nullptr;
    auto held = body->userData().entity.lock();
    if (!held) return nullptr;
    // The static cast relies on the body's user data holding an IEntity; the dynamic cast then
    // gives null for one that is not a core::Entity.
    return std::dynamic_pointer_cast<core::Entity>(std::static_pointer_cast<core::IEntity>(held));
}

// Null when there is no level or when its simulator is not a NapeSim; addListener then does
// nothing.
platform::physics::Space* currentSpace()
{
    auto* level = Game::level();
    auto* nape = level ? dynamic_cast<sim::NapeSim*>(level->simulator.get()) : nullptr;
    return nape ? nape->space.get() : nullptr;
}

} // namespace

void Collision::construct(IBehaviorHost& host, const Value* data)
{
    collisionListeners.clear();
    states.clear();
    collideWithEntity = false;
    valid = false;
    _collisionFilter = ALL;
    name = "Collision";
    outputNames = {"hit"};
    iconName = "collide.png";
    initNode(host, data, 0, 1);
    registerForReset();
    isTrigger = true;
    // targetClassId has to be restored before targetEntityId: syncState zeroes the entity id while
    // the class id is below 1, so the reverse order would lose it.
    serializable(data,
                 {SavedKey::integer<Collision>(
                      "targetClassId", [](const Collision& n) { return n._targetClassId; },
                      [](Collision& n, int v) { n.set_targetClassId(v); }),
                  SavedKey::integer<Collision>(
                      "targetEntityId", [](const Collision& n) { return n._targetEntityId; },
                      [](Collision& n, int v) { n.set_targetEntityId(v); }),
                  SavedKey::integer<Collision>(
                      "collisionFilter", [](const Collision& n) { return n._collisionFilter; },
                      [](Collision& n, int v) { n.set_collisionFilter(v); }),
                  SavedKey::boolean<Collision>(
                      "collideWithEntity", [](const Collision& n) { return n.collideWithEntity; },
                      [](Collision& n, bool v) { n.collideWithEntity = v; }),
                  SavedKey::integer<Collision>(
                      "delay", [](const Collision& n) { return n.delay; }, [](Collision& n, int v) { n.delay = v; })});
    // The saved collideWithEntity went straight into the field; this lets the two ids decide it
    // again.
    syncState();
}

void Collision::validate()
{
    auto* cls = dynamic_cast<core::EntityClass*>(entityClass);
    if (!cls || cls->collides)
        errorMessage = std::nullopt;
    else
        errorMessage = "This object has disabled collisions, so Collision will not trigger";
}

int Collision::set_targetEntityId(int v)
{
    _targetEntityId = v;
    syncState();
    return v;
}

int Collision::set_targetClassId(int v)
{
    _targetClassId = v;
    syncState();
    return v;
}

// Brings the entity id, the flag and the status text in line with the two target ids. The status
// goes from general to specific: "Any" or the class name first, then the entity's name if it is
// found.
void Collision::syncState()
{
    if (_targetClassId > 0)
        if (auto cls = collisionClass(_targetClassId)) set_status(cls->get_name());
    if (_targetClassId < 1) {
        _targetEntityId = 0;
        collideWithEntity = false;
        set_status("Any");
    }
    // An entity target needs both ids: class 5 with entity 12 gives true, class 5 with entity 0
    // gives false.
    collideWithEntity = _targetEntityId > 0 && _targetClassId > 0;
    if (!collideWithEntity) return;
    // If the current level does not hold the entity, the status keeps the class name.
    if (auto* level = Game::level())
        for (const auto& [key, e] : level->entities)
            if (e->get_id() == _targetEntityId) {
                set_status(e->get_name().value_or(""));
                break;
            }
}

// Counts a class and all its live descendants as targets on the node's class. The false marks the
// id as a class id; reset passes true for an entity id.
void Collision::addCollisionTargetRecursive(core::EntityClass& target)
{
    if (auto* own = dynamic_cast<core::EntityClass*>(entityClass)) own->addCollisionTarget(target.get_id(), false);
    if (const auto* children = target.get_children())
        for (const auto& weak : *children)
            if (auto child = weak.lock()) addCollisionTargetRecursive(*child);
}

void Collision::addListener(const std::shared_ptr<CbType>& own, const std::shared_ptr<CbType>& target)
{
    auto* space = currentSpace();
    if (!space) return;
    // The node holds the listener, so the callback holds the node only weakly; a strong capture
    // would make an ownership cycle. Once the node is gone, the callback does nothing.
    std::weak_ptr<Node> life = weak_from_this();
    auto listener = InteractionListener::create(
        platform::physics::CbEvent::BEGIN, platform::physics::InteractionType::ANY, own, target,
        [life](const platform::physics::InteractionCallback& cb) {
            auto node = life.lock();
            if (node) static_cast<Collision&>(*node).onCollide(cb);
        },
        0);
    space->addListener(listener);
    // Kept so that removeListeners can later take out exactly what this node added.
    collisionListeners.push_back(listener);
}

// Each class has its own collision type, so the node's class and each live descendant get a
// listener of their own against the one target type. A class with two childless children gets
// three.
void Collision::addListenersForChildren(core::EntityClass& own, core::EntityClass& target)
{
    if (const auto* children = own.get_children())
        for (const auto& weak : *children)
            if (auto child = weak.lock()) addListenersForChildren(*child, target);
    addListener(own.collisionType, target.collisionType);
}

void Collision::removeListeners()
{
    // The listener is asked for its space because the current level may no longer be the one it
    // was added to.
    for (const auto& listener : collisionListeners)
        if (auto* space = listener->space()) space->removeListener(listener);
    collisionListeners.clear();
}

void Collision::reset(bool flag)
{
    syncState();
    // With the flag set, or during cleanup, neither targets nor listeners are installed.
    if (!flag && !_releasing) {
        auto* own = dynamic_cast<core::EntityClass*>(entityClass);
        // Count the target on the node's class.
        if (own) {
            if (collideWithEntity) {
                own->addCollisionTarget(_targetEntityId, true);
            } else if (_targetClassId == 0) {
                own->addCollisionTarget(0, false);
            } else if (auto target = collisionClass(_targetClassId)) {
                // Starting at the root counts the target's whole family, its ancestors and
                // siblings included, not just the chosen class.
                if (auto* root = target->findRoot()) addCollisionTargetRecursive(*root);
            } else {
                QLOG("ERROR!! unable to find entity class for collision target:'", _targetClassId, "'");
            }
        }
        if (Game::level() && own) {
            // Old listeners go first; otherwise each reset would add another and one contact would
            // be reported several times.
            removeListeners();
            std::shared_ptr<CbType> targetType = sim::NapeSim::get_collisionAny();
            if (collideWithEntity) {
                auto& registry = sim::CollisionListenerRegistry::get_instance();
                // A single entity is told apart by a callback type of its own, added to its body.
                // The registry is shared, so a type already registered for this id is reused and
                // the body is left alone.
                if (registry.isRegistered(_targetEntityId)) {
                    targetType = registry.collisionTypeForEntityId(_targetEntityId);
                } else {
                    targetType = registry.registerEntity(_targetEntityId);
                    for (const auto& [key, e] : Game::level()->entities) {
                        if (e->get_id() != _targetEntityId) continue;
                        if (e->physics)
                            e->physics->addCbType(targetType);
                        else
                            QLOG("Collision target ", e->toString(), " has no body yet; skipped");
                    }
                }
            } else if (_targetClassId > 0) {
                if (auto target = collisionClass(_targetClassId)) {
                    addListenersForChildren(*own, *target);
                    return;
                }
                QLOG("ERROR!! unable to find entity class for Nape collision:'", _targetClassId, "'");
            }
            addListener(own->collisionType, targetType);
        }
    }
    states.clear();
    Node::reset(flag);
}

void Collision::cleanup()
{
    // A deleted node leaves nothing in any space, and the reset inside the base cleanup installs nothing.
    _releasing = true;
    removeListeners();
    Node::cleanup();
}

void Collision::onCollide(const platform::physics::InteractionCallback& cb)
{
    auto own = entityOfBody(cb.int1);
    auto other = entityOfBody(cb.int2);
    if (!own || !other) {
        QLOG("Error: contact without an entity on ", !own ? "its first" : "its second", " body; skipped");
        return;
    }
    auto* ownClass = own->get_entityClass();
    auto* otherClass = other->get_entityClass();
    if ((ownClass && ownClass->collisionFilter < 21) || (otherClass && otherClass->collisionFilter < 21)) {
        auto a = cb.int1->position();
        auto b = cb.int2->position();
        double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Bodies at the same point give length 0; dividing would yield NaN. Both components then
        // stay 0 and the code becomes 2.
        if (length != 0) {
            dx /= length;
            dy /= length;
        }
        // The larger component picks the axis: even codes are horizontal, odd ones vertical. With
        // the other body 30 right and 10 down, 30 >= 10 and dx > 0 give 4. A tie counts as
        // horizontal.
        if (std::fabs(dx) >= std::fabs(dy))
            ordinal = dx > 0 ? 4 : 2;
        else
            ordinal = dy > 0 ? 1 : 3;
    }
    // Only recorded here, inside the physics step; the flow runs when trigger finds the contact.
    // The first body is the node's own because addListener passes its type first.
    own->collide(other, ordinal);
}

void Collision::trigger(const EntityPtr& entity, double time)
{
    auto* e = dynamic_cast<core::Entity*>(entity.get());
    if (!e || !e->hasCollisions) return;
    if (delay > 0) {
        // With a delay of 10 and a stamp at frame 100, frames 101 to 109 return here and frame 110
        // passes. The stamp is set before the target is looked up.
        if (const int* stamp = states.find(entity); stamp && Game::frame() - *stamp < delay) return;
        states.set(entity, Game::frame());
    }
    // An id without a recorded direction gives 0, which the side check in evaluate handles as
    // vertical.
    auto axisOf = [e](int id) {
        auto it = e->ordinals.find(id);
        return it == e->ordinals.end() ? 0 : it->second;
    };
    if (_targetClassId < 1 && _targetEntityId < 1) {
        // One hit per class-table entry; a flow may change the table, so walk the ids first.
        std::vector<int> ids;
        for (const auto& [classId, weak] : e->classes)
            if (auto other = weak.lock()) ids.push_back(other->get_id());
        for (int id : ids) evaluate(entity, axisOf(id), id);
        return;
    }
    if (collideWithEntity) {
        targetId = _targetEntityId;
        if (e->collidedWith(targetId)) evaluate(entity, axisOf(targetId), targetId);
        return;
    }
    // At most one hit per run, for the one entity that collidedWithClass returns, whereas the
    // branch for any target can fire once for each entry.
    if (auto cached = e->collidedWithClass(_targetClassId)) {
        targetId = cached->get_id();
        evaluate(entity, axisOf(targetId), targetId);
    }
}

void Collision::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // A filter with all four sides set needs no position check, so the other entity is not even
    // looked up.
    if (_collisionFilter < ALL) {
        valid = false;
        auto* e = dynamic_cast<core::Entity*>(entity.get());
        std::shared_ptr<core::Entity> other;
        if (e)
            if (auto found = e->collisions.find(inputIndex); found != e->collisions.end()) other = found->second.lock();
        if (!other) {
            QLOG("Error: ", entity->toString(), "where is my collision?");
            return;
        }
        const math::Vector2D mine = entity->get_fastOrigin();
        const math::Vector2D theirs = other->get_fastOrigin();
        // The code only chooses the axis; the side comes from the present origins. With code 4,
        // mine.x = 50 and theirs.x = 20, the other is on the left, so a filter of 4 passes and 8
        // does not. Equal coordinates count as right or bottom.
        if (value == 2 || value == 4) {
            valid = mine.x > theirs.x ? (_collisionFilter & LEFT) > 0 : (_collisionFilter & RIGHT) > 0;
        } else {
            valid = mine.y > theirs.y ? (_collisionFilter & TOP) > 0 : (_collisionFilter & BOTTOM) > 0;
        }
        if (!valid) return;
    }
    // The output index is a fixed 0 because inputIndex holds an entity id here.
    evaluateOutputs(entity, 1, 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Collision::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Collision>::create(*this, "triggers-collision");
}

} // namespace logic::triggers
