#pragma once
// The record of one pooled particle: its entity (owned), the emitter that started it last (not owned), its age
// in frames and its state. Emitters' live lists and the class pool own the records.

#include "core/IParticle.h"

#include <memory>
#include <string>

namespace core {

class Entity;
class EntityClass;
class ParticleEmitter;

class Particle : public IParticle, public std::enable_shared_from_this<Particle> {
public:
    static constexpr int STATE_ALIVE = 3;
    static constexpr int STATE_DEATHROW = 2;
    static constexpr int STATE_DEAD = 1;
    // Shown in the text form only.
    static inline int idx = 0;

    // The record and, when `k` is a class, its entity at (x, y) with a transient id.
    static std::shared_ptr<Particle> create(const std::shared_ptr<ParticleEmitter>& m,
                                            const std::shared_ptr<EntityClass>& k, int x, int y);

    std::shared_ptr<IEntity> get_entity() const override;
    // Asks the emitter to retire this particle at the end of its frame step.
    void deactivate();
    // Releases the entity; the record then has neither entity nor emitter.
    void cleanup();
    std::string toString() const;

    int age = 0;
    std::shared_ptr<Entity> entity;
    std::weak_ptr<ParticleEmitter> emitter;
    int state = 0;
};

using ParticlePtr = std::shared_ptr<Particle>;

} // namespace core
