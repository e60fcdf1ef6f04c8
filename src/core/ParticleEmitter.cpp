/*
 * Emits short-lived entities of one class and recycles their records, so that a later emission
 * reuses the entity and its body. A record passes from the dead list through initParticle to the
 * live list, and think runs it until it is too old or deactivate is called. It then waits in the
 * death queue until the walk is over, and deactivateApply returns it to the dead list, which
 * emitters of the same class id share through objectPool.
 */
#include "core/ParticleEmitter.h"

#include "assets/Image.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/GameAccess.h"
#include "core/IEntityLevel.h"
#include "core/IEntityWorld.h"
#include "events/DespawnEvent.h"
#include "events/SpawnEvent.h"
#include "game/ILevel.h"
#include "logic/Node.h"
#include "platform/display/Tile.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "render/IRenderSurface.h"
#include "sim/ISim.h"
#include "util/MessageRegistry.h"

#include <algorithm>
#include <cmath>

namespace core {

using platform::runtime::NumberFormat;

std::shared_ptr<ParticleEmitter> ParticleEmitter::create(int classId)
{
    auto m = std::make_shared<ParticleEmitter>();
    // init calls shared_from_this, which needs an existing shared owner, so this work cannot move
    // into the constructor.
    m->init(classId);
    return m;
}

ParticleEmitter::ParticleEmitter() = default;

ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::init(int classId)
{
    auto* world = GameAccess::entityWorld();
    entityClass = world ? world->classById(classId) : nullptr;
    if (entityClass) {
        if (auto* level = GameAccess::entityLevel())
            level->insertEmitter(std::static_pointer_cast<ParticleEmitter>(shared_from_this()));
    } else {
        QLOG("Unable to find entity class for id:", classId);
    }
    // The first emitter of a class id donates its dead list to the pool; later ones drop their own
    // and adopt that one.
    auto& pooled = objectPool[classId];
    if (pooled)
        deadlist = pooled;
    else
        pooled = deadlist;
}

void ParticleEmitter::emit(const std::shared_ptr<Entity>& e, const math::Vector2D& d, bool independent)
{
    // At the cap the request is dropped, not postponed. An emitter waiting to clean starts nothing
    // new, so its live list can drain.
    if (waitingToClean || int(livelist.size()) >= maxCount) return;
    auto self = std::static_pointer_cast<ParticleEmitter>(shared_from_this());
    double x = e ? e->displayPos.x : 0, y = e ? e->displayPos.y : 0;
    ParticlePtr p;
    if (!deadlist->empty()) {
        // Another emitter of the class may have retired this record, which is why initParticle
        // sets its emitter again.
        p = deadlist->back();
        deadlist->pop_back();
    } else {
        p = Particle::create(self, entityClass, NumberFormat::toInt(x), NumberFormat::toInt(y));
    }
    p = initParticle(p, e, d, independent);
    if (!entityClass) {
        QLOG("ERROR! Cannot emit null entity class!");
        return;
    }
    if (p->entity) {
        events::SpawnEvent spawned(p->entity);
        entityClass->dispatchEvent(spawned);
        if (auto* registry = GameAccess::messageRegistry()) registry->registerAllMailboxes(p->entity);
    }
}

ParticlePtr ParticleEmitter::initParticle(const ParticlePtr& p, const std::shared_ptr<Entity>& e,
                                          const math::Vector2D& d, bool independent)
{
    if (p->state == Particle::STATE_ALIVE) {
        QLOG("trying to init live particle (", entityClass ? entityClass->toString() : std::string("null"),
             "):", p->toString());
        return p;
    }
    // State and emitter are set before the first think below, so a particle that deactivates
    // itself there passes the state test in deactivate and is queued.
    p->state = Particle::STATE_ALIVE;
    p->emitter = std::static_pointer_cast<ParticleEmitter>(shared_from_this());
    livelist.push_back(p);
    p->age = 0;
    auto pe = p->entity;
    if (!pe) {
        QLOG("ParticleEmitter cannot reset particle with no entity!", p->toString());
        return p;
    }
    if (!e || !e->get_entityClass()) {
        QLOG("Emitting entity was cleaned up, skip emit...");
        return p;
    }
    auto origin = e->get_origin();
    double x = origin.x, y = origin.y;
    // Distance between the two centres: both radii plus a gap of 6. Radii of 20 and 10 give 36.
    int r =
        (e->get_image() ? e->get_image()->boundRadius : 0) + 6 + (pe->get_image() ? pe->get_image()->boundRadius : 0);
    if (auto* surface = GameAccess::renderSurface()) surface->insert(*pe, 1, true);
    if (entityClass)
        if (auto* level = GameAccess::level()) entityClass->refreshUI(*level);
    // A negative force starts the particle on the opposite side, where its impulse also points:
    // with r = 36, d = (1, 0) and force -5, x drops by 36 and the impulse is (-5, 0). d is not
    // normalised here, so its length scales both.
    double s = emitForce > 0 ? 1 : -1;
    x += (r * s) * d.x;
    y += (r * s) * d.y;
    pe->setDisplayPos(NumberFormat::toInt(x), NumberFormat::toInt(y));
    auto sim = GameAccess::simulator();
    if (pe->physics) {
        // A recycled entity kept its body when it was retired; it only has to rejoin the space.
        // The other branch builds and registers one on first use.
        pe->physics->set_active(true);
        pe->updateRotationOffset();
    } else {
        pe->physics = Entity::makeBody(NumberFormat::toInt(x), NumberFormat::toInt(y));
        pe->updateRotationOffset();
        if (pe->physics && sim) sim->addParticle(p, pe->get_entityClass()->collides, pe->get_entityClass()->solid);
        pe->get_entityClass()->dynamicRender = true;
        if (pe->physics && pe->get_entityClass()->collides) pe->physics->set_bullet(true);
    }
    if (pe->physics) {
        // reset returns the body to initialPosition at rest, so the new start must be stored
        // first; otherwise a recycled body would go back to its previous start.
        pe->physics->initialPosition = math::Vector2D(x, y);
        pe->physics->reset();
    }
    pe->reset(false);
    pe->think(0);
    if (!pe->get_entityClass()) return p; // its own graph released it
    // Clears the mirroring, rotation and scale that an earlier life may have left on the recycled
    // entity.
    if (pe->get_image()) pe->get_image()->reversed = false;
    pe->tile->setRotation(0);
    pe->tile->setScaleX(1.0);
    pe->tile->setScaleY(1.0);
    if (rotate) {
        if (independent) {
            // An independent particle faces along d, converted from radians to degrees: (1, 1) is
            // about 45. Otherwise it copies the emitting entity's rotation and mirroring.
            pe->rotate(NumberFormat::toInt(std::atan2(d.y, d.x) * 57.2957795), false, true);
            pe->xformDirty = true;
        } else if (e->physics) {
            bool reversed = e->get_image() && e->get_image()->reversed;
            pe->rotate(e->get_rot(), false, !reversed);
            if (pe->get_image() && e->get_image()) {
                pe->get_image()->reversed = e->get_image()->reversed;
                pe->get_image()->verticalFlip = e->get_image()->verticalFlip;
            }
            pe->xformDirty = true;
        }
    }
    // Comes after the body's reset, which would cancel the impulse.
    if (pe->physics) pe->physics->applyImpulse(emitForce * d.x, emitForce * d.y);
    return p;
}

void ParticleEmitter::think(double t)
{
    // The emitter may leave its level below (cleanup) while the level walks its emitters.
    auto self = std::static_pointer_cast<ParticleEmitter>(shared_from_this());
    // Walks by index with a held copy of each record, because a particle's graph may emit from
    // this emitter and grow the list during the walk.
    for (size_t i = 0; i < livelist.size(); ++i) {
        auto p = livelist[i];
        if (!p->entity) {
            QLOG("Particle has no entity! (", entityClass ? entityClass->toString() : std::string("null"),
                 "):", p->toString());
            continue;
        }
        auto pe = p->entity;
        pe->think(t);
        ++p->age;
        // With maxAge 60 the particle is retired on its 61st step, when age reaches 61; the think
        // in initParticle is not counted.
        if (p->age > maxAge) deactivate(p);
    }
    // Retiring waits until the walk is over, since it erases from the live list and would shift
    // the indices. Deaths queued while this loop runs are handled too.
    while (!deathQueue.empty()) {
        auto p = deathQueue.back();
        deathQueue.pop_back();
        deactivateApply(p);
    }
    if (waitingToClean && livelist.empty()) cleanup();
}

void ParticleEmitter::deactivate(const ParticlePtr& p)
{
    // Only a live particle is queued, so repeated requests in one frame add it once.
    if (!p || p->state < Particle::STATE_ALIVE) return;
    p->state = Particle::STATE_DEATHROW;
    deathQueue.push_back(p);
}

void ParticleEmitter::deactivateApply(const ParticlePtr& p)
{
    if (!p) return;
    // Accepts live records, which reset passes directly, as well as queued ones. A record already
    // dead is turned away, so it does not enter the dead list twice.
    if (p->state < Particle::STATE_DEATHROW) {
        QLOG("trying to kill dead particle:", p->toString());
        return;
    }
    auto keep = p;
    auto it = std::find(livelist.begin(), livelist.end(), p);
    if (it != livelist.end()) livelist.erase(it);
    deadlist->push_back(p);
    auto pe = p->entity;
    // Taken off with the kind it was inserted with (foreground), so a background-class particle leaves too.
    if (pe)
        if (auto* surface = GameAccess::renderSurface()) surface->remove(*pe, 1, true);
    // The body is switched off but kept for the next emission.
    if (pe && pe->physics) pe->physics->set_active(false);
    p->state = Particle::STATE_DEAD;
    if (pe) logic::Node::resetAllForEntity(*pe);
    if (entityClass) entityClass->removeUI();
    if (pe && entityClass) {
        events::DespawnEvent despawned(pe);
        entityClass->dispatchEvent(despawned);
    }
    if (pe)
        if (auto* registry = GameAccess::messageRegistry()) registry->unregisterAllMailboxes(pe);
}

void ParticleEmitter::reset()
{
    // Iterates over a copy because deactivateApply erases from the live list.
    auto copy = livelist;
    for (auto& p : copy) deactivateApply(p);
}

void ParticleEmitter::cleanup()
{
    // Keeps the emitter alive should removeEmitter drop its last other owner.
    auto self = std::static_pointer_cast<ParticleEmitter>(shared_from_this());
    reset();
    if (auto* level = GameAccess::entityLevel()) level->removeEmitter(this);
}

void ParticleEmitter::releasePool()
{
    int lists = 0, particles = 0;
    auto sim = GameAccess::simulator();
    for (auto& [id, list] : objectPool) {
        ++lists;
        for (auto& p : *list) {
            ++particles;
            // Bodies are destroyed in this first pass, while the records still lead to them;
            // cleanup below drops the entities. Live particles are not in these lists and are left
            // alone.
            if (sim && p->entity && p->entity->physics) sim->destroyPhysics(p->entity->physics.get());
        }
    }
    QLOG("OBJECT POOL Releasing ", lists, " lists, containing a total of ", particles, " particles...");
    // The pool is emptied before the records are cleaned up, so emitters created from then on
    // register new lists rather than the ones being released.
    auto pool = std::move(objectPool);
    objectPool = {};
    for (auto& [id, list] : pool) {
        for (auto& p : *list) p->cleanup();
        // Emitters that live on share this list: they start afresh instead of reusing released records.
        list->clear();
    }
}

} // namespace core
