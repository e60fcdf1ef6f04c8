#pragma once
// What a level does with the particle emitters entered into it. ParticleEmitter implements it.

namespace game {

class IParticleEmitter {
public:
    virtual ~IParticleEmitter() = default;
    // One frame of the emitter's particles; t is the frame time in seconds.
    virtual void think(double t) = 0;
    // Takes every particle back and stops.
    virtual void reset() = 0;
};

} // namespace game
