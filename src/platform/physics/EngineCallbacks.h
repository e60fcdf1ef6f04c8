#pragma once
// The functions the engine calls back into this layer: body integration (world drag, gravity mass) and the
// collision handler that counts touching shape pairs and combines materials. Internal to the physics folder.

#include <chipmunk/chipmunk.h>

namespace platform::physics {

struct EngineCallbacks {
    static void velocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt);
    static cpBool begin(cpArbiter* arb, cpSpace* space, cpDataPointer data);
    static cpBool preSolve(cpArbiter* arb, cpSpace* space, cpDataPointer data);
    static void separate(cpArbiter* arb, cpSpace* space, cpDataPointer data);
};

} // namespace platform::physics
