#pragma once
// The playback fields of one animation, kept together: while an image plays the animation they sit in the record
// the image's store keeps beside it (with the image's tick counter), so the frame tick of thousands of entities
// reads one small record per image.

#include "assets/AnimationData.h"

#include <climits>
#include <cstddef>

namespace assets {

struct AnimationState {
    // The goToState value of a held frame (Animation::STATE_PENDING).
    static constexpr int HELD = 1;
    // The limit of a record whose tick is not the plain count-and-step.
    static constexpr int NO_LIMIT = INT_MIN;

    // The animation's shared frame record (owned by the animation; a mirror of its pointer for the tick).
    AnimationData* data = nullptr;
    // Index into data->frameOffsets; -1 before the first step.
    int currentFrame = -1;
    // Wraps from the end back to frame 0 since the last reset.
    int loops = 0;
    int goToState = 0;
    bool running : 1 = false;
    // A non-looping animation reached its last frame.
    bool done : 1 = false;
    bool loop : 1 = false;
    // When the animation completes, the image drops it as its current animation.
    bool revert : 1 = false;
    // A step callback is set (the tick leaves such steps to the animation).
    bool stepping : 1 = false;
    // These three belong to an image, in the record its store keeps for it (Image::tick): whether the record
    // holds the state of the animation the image plays, the image's tick counter, and the delay the tick
    // counts against when the tick is the plain count-and-step (a running, looping, hosted animation, not done,
    // held or stepping), NO_LIMIT otherwise, so that one comparison decides the common tick. In an animation's
    // own state they mean nothing. The flags are bits, so a record takes half a cache line.
    bool hosting : 1 = false;
    int skipped = 0;
    int limit = NO_LIMIT;

    // After any change of the fields above or of the shared delay.
    void refresh()
    {
        limit = hosting && running && loop && !done && !stepping && goToState != HELD ? data->get_delay() : NO_LIMIT;
    }

    // step(1) of a looping animation, the only kind the plain tick steps: the next frame, or the first after the
    // last. A frame index is never below -1 (no rule makes one), so this is the whole rule there, and the tick's
    // step is one comparison: a non-looping animation's last frame (done) is left to the slow tick.
    int stepOne()
    {
        if (++currentFrame > int(data->frameOffsets.size()) - 1) {
            currentFrame = 0;
            loops += 1;
        }
        return currentFrame;
    }

    // The step rule: moves by `frames` against the frame list as it is now (it may be empty: last = -1).
    int step(int frames)
    {
        const int last = int(data->frameOffsets.size()) - 1;
        currentFrame += frames;
        if (currentFrame == last && !loop) {
            done = true;
            limit = NO_LIMIT;
        } else if (currentFrame > last) {
            // Also without loop: then only when stepped again after done.
            currentFrame = 0;
            loops += 1;
        } else if (currentFrame < 0) {
            currentFrame = last;
        }
        return currentFrame;
    }
};

} // namespace assets
