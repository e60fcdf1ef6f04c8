/*
 * Keeps one particle emitter per entity and feeds it a direction on each "emit". Emitters are
 * created on demand, stay in the map for later signals, and are told to clean up when the node or
 * the entity is reset. A static table of weak pointers lets all living nodes be reset together;
 * construct adds a node to it and cleanup takes it out.
 */
#include "logic/components/Emitter.h"

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/ParticleEmitter.h"
#include "logic/components/PlayAccess.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <cmath>

namespace logic::components {

namespace {
// Pi divided by 180, rounded: 90 degrees become about 1.5708 radians.
constexpr double DEGREES_TO_RADIANS = 0.01745329;

std::string emitterText(const core::ParticleEmitter& emitter)
{
    return "[ParticleEmitter] class:" + PlayAccess::classText(emitter.entityClass.get()) +
           " live:" + std::to_string(emitter.livelist.size());
}
} // namespace

// Locks the living nodes into a list first, so a reset that changes the table cannot disturb the
// walk, and no node is destroyed before its turn.
void Emitter::resetEmitterNodes()
{
    std::vector<NodePtr> nodes;
    for (const auto& [key, weak] : emitterNodes)
        if (auto node = weak.lock()) nodes.push_back(node);
    for (const auto& node : nodes) node->reset(false);
}

void Emitter::construct(IBehaviorHost& host, const Value* data)
{
    name = "Emitter";
    iconName = "emitter.png";
    passIndices = {true};
    inputNames = {"emit", "angle"};
    outputNames = {"out"};
    initNode(host, data, 2, 1);
    serializable(data,
                 {SavedKey::integer<Emitter>(
                      "entityClassId", [](const Emitter& n) { return n.entityClassId; },
                      [](Emitter& n, int v) { n.entityClassId = v; }),
                  SavedKey::integer<Emitter>(
                      "maxAge", [](const Emitter& n) { return n.maxAge; }, [](Emitter& n, int v) { n.maxAge = v; }),
                  SavedKey::integer<Emitter>(
                      "force", [](const Emitter& n) { return n.force; }, [](Emitter& n, int v) { n.force = v; }),
                  SavedKey::boolean<Emitter>(
                      "rotate", [](const Emitter& n) { return n.rotate; }, [](Emitter& n, bool v) { n.rotate = v; }),
                  SavedKey::integer<Emitter>(
                      "angle", [](const Emitter& n) { return n.angle; }, [](Emitter& n, int v) { n.angle = v; }),
                  SavedKey::boolean<Emitter>(
                      "independent", [](const Emitter& n) { return n.independent; },
                      [](Emitter& n, bool v) { n.independent = v; })});
    registerForReset();
    set_active(true);
    // The status shows the class name only when the id is positive and the class is found;
    // otherwise it is left as it was.
    if (entityClassId > 0)
        if (auto cls = PlayAccess::classById(entityClassId)) set_status(cls->get_name());
    // Nodes released without a cleanup leave only their expired entries behind.
    std::vector<Node*> gone;
    for (const auto& [key, weak] : emitterNodes)
        if (weak.expired()) gone.push_back(key);
    for (auto* key : gone) emitterNodes.remove(key);
    emitterNodes.set(this, weak_from_this());
}

std::shared_ptr<core::ParticleEmitter> Emitter::emitterOf(const core::IEntity& entity)
{
    const auto* e = dynamic_cast<const core::Entity*>(&entity);
    auto* found = e ? emitters.find(*e) : nullptr;
    return found ? *found : nullptr;
}

void Emitter::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // The "angle" input just stores its value for later emits and fires no output. A signal of 90
    // followed by "emit" throws the particles a quarter turn away from the base direction.
    if (inputIndex == 1) {
        angle = value;
        return;
    }
    EntityPtr keep = entity;
    if (std::isnan(fwdVec.x)) {
        QLOG("Error: Invalid vector found. 'x' is NaN");
        fwdVec.x = 0;
    }
    if (std::isnan(fwdVec.y)) {
        QLOG("Error: Invalid vector found. 'y' is NaN");
        fwdVec.y = 0;
    }
    if (auto e = PlayAccess::entity(keep)) {
        std::shared_ptr<core::ParticleEmitter> emitter;
        if (auto* found = emitters.find(*e)) emitter = *found;
        if (!emitter) {
            // The settings are copied once, at creation. Changing maxAge, force or rotate later
            // has no effect on this entity's emitter until a reset discards it and the next "emit"
            // makes another.
            emitter = core::ParticleEmitter::create(entityClassId);
            emitter->maxAge = maxAge;
            emitter->emitForce = force;
            emitter->rotate = rotate;
            emitters.put(e, emitter);
        }
        // Recomputed from the base direction on each emit, so the angle does not add up over
        // repeated signals.
        fwdVec = independent ? math::Vector2D(1, 0) : math::Vector2D(e->forward.x, e->forward.y);
        if (angle != 0) fwdVec.rotate(angle * DEGREES_TO_RADIANS);
        emitter->emit(e, fwdVec, independent);
    }
    // Also reached when the entity could not be resolved, so "out" fires even if nothing was
    // emitted.
    evaluateOutputs(keep, value, inputIndex);
}

void Emitter::retire(const std::shared_ptr<core::ParticleEmitter>& emitter)
{
    if (!emitter) return;
    QLOG("CLEAN UP EMITTER:", emitterText(*emitter));
    emitter->cleanupOnExpire();
}

void Emitter::reset(bool)
{
    // Emitters of entities released meanwhile still wind down.
    for (const auto& [serial, entry] : emitters.snapshot()) retire(entry.value);
    emitters.clear();
}

void Emitter::resetEntity(core::IEntity& entity)
{
    auto* e = dynamic_cast<core::Entity*>(&entity);
    if (!e) return;
    if (auto* found = emitters.find(*e)) {
        // Copied out before the erase, because `found` points into the map and the erase would
        // leave it dangling. The copy also keeps the emitter alive for retire.
        auto emitter = *found;
        emitters.erase(*e);
        retire(emitter);
    }
}

void Emitter::cleanup()
{
    Node::cleanup();
    // Takes the node out of the table at once, so a later resetEmitterNodes skips it even while
    // something still holds it.
    emitterNodes.remove(this);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Emitter::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Emitter>::create(*this, "components-emit");
}

} // namespace logic::components
