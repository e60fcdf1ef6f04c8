#pragma once
// Throws out pooled particle entities of one class for one emitting entity: places each just outside the
// emitter along a direction, pushes it, ages it once per frame step and retires it after maxAge steps into the
// class pool, from which any emitter of the class restarts it. The level holds the emitter (its `emitters`);
// the live list and the pool own the particle records.

#include "core/Particle.h"
#include "math/Vector2D.h"
#include "platform/display/Sprite.h"

#include <map>
#include <memory>
#include <vector>

namespace core {

class Entity;
class EntityClass;

class ParticleEmitter : public platform::display::Sprite {
public:
    using ParticleList = std::vector<ParticlePtr>;

    // Retired particles by class id; the list under an id is the deadlist of every emitter of that class.
    static inline std::map<int, std::shared_ptr<ParticleList>> objectPool;

    // The emitter of particles of the library's class `classId`, entered into the current level.
    static std::shared_ptr<ParticleEmitter> create(int classId);
    ParticleEmitter();
    ~ParticleEmitter() override;

    void emit(const std::shared_ptr<Entity>& e, const math::Vector2D& d, bool independent = false);
    ParticlePtr initParticle(const ParticlePtr& p, const std::shared_ptr<Entity>& e, const math::Vector2D& d,
                             bool independent = false);
    void think(double t);
    void deactivate(const ParticlePtr& p);
    void deactivateApply(const ParticlePtr& p);
    void reset();
    void cleanupOnExpire() { waitingToClean = true; }
    void cleanup();
    const ParticleList& liveParticles() const { return livelist; }
    // Releases every pooled particle of every class.
    static void releasePool();

    int maxCount = 100;
    int maxAge = 100;
    int delay = 10;
    bool rotate = false;
    double emitForce = 0.2;
    std::shared_ptr<EntityClass> entityClass;
    ParticleList livelist;
    std::shared_ptr<ParticleList> deadlist = std::make_shared<ParticleList>();
    ParticleList deathQueue;
    bool waitingToClean = false;

private:
    void init(int classId);
};

using ParticleEmitterPtr = std::shared_ptr<ParticleEmitter>;

} // namespace core
