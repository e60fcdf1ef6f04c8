#pragma once
// What the physics world reads of a pooled particle: the entity it shows. Particle implements it.

#include <memory>

namespace core {

class IEntity;

class IParticle {
public:
    virtual ~IParticle() = default;
    // The entity the particle shows; never null for a particle in use.
    virtual std::shared_ptr<IEntity> get_entity() const = 0;
};

} // namespace core
