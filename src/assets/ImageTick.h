#pragma once
// What an entity image's frame tick reads and writes, kept apart from the image in its store's record (see
// TickStore): the animation playing, its state while the image holds it, and the tick counter.

#include "assets/AnimationState.h"

namespace assets {

class Animation;

struct ImageTick {
    // The raw pointer of the image's current animation.
    Animation* playing = nullptr;
    // The playing animation's state, while `hosting`; otherwise the animation's own (or another image's) holds it.
    AnimationState hosted;
    int skipped = 0;
    bool hosting = false;
};

} // namespace assets
