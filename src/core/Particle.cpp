/*
 * Ties a pooled record to the entity it shows: create builds both and links them in each
 * direction, cleanup undoes the links, and retirement is left to the emitter.
 */
#include "core/Particle.h"

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/ParticleEmitter.h"
#include "platform/runtime/Log.h"
#include "util/UUID.h"

namespace core {

std::shared_ptr<Particle> Particle::create(const std::shared_ptr<ParticleEmitter>& m,
                                           const std::shared_ptr<EntityClass>& k, int x, int y)
{
    auto p = std::make_shared<Particle>();
    if (!k) {
        // Without a class the caller still gets a record, not null, but with neither entity nor
        // emitter.
        QLOG("Error: Cannot emit null entityClass");
        return p;
    }
    p->emitter = m;
    p->entity = k->createEntity(x, y, false);
    p->entity->particle = p;
    p->entity->_particleRaw = p.get();
    p->entity->set_id(util::UUID::nextTransientId());
    return p;
}

std::shared_ptr<IEntity> Particle::get_entity() const
{
    return entity;
}

void Particle::deactivate()
{
    // The emitter is held weakly; once it is gone, this does nothing.
    if (auto m = emitter.lock()) m->deactivate(shared_from_this());
}

void Particle::cleanup()
{
    if (entity) {
        entity->cleanup();
        entity->particle.reset();
        entity->_particleRaw = nullptr;
    }
    entity.reset();
    emitter.reset();
}

std::string Particle::toString() const
{
    return "[Particle] id:" + std::to_string(idx) + " age:" + std::to_string(age);
}

} // namespace core
