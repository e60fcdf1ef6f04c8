#pragma once
// The playback fields of one animation, kept together: while an image plays the animation they sit in the record
// the image's store keeps beside it (with the image's tick counter), so the frame tick of thousands of entities
// reads one small record per image.

#include "assets/AnimationData.h"

namespace assets {

struct AnimationState {
    // The animation's shared frame record (owned by the animation; a mirror of its pointer for the tick).
    AnimationData* data = nullptr;
    // Index into data->frameOffsets; -1 before the first step.
    int currentFrame = -1;
    // Wraps from the end back to frame 0 since the last reset.
    int loops = 0;
    int goToState = 0;
    bool running = false;
    // A non-looping animation reached its last frame.
    bool done = false;
    bool loop = false;
    // When the animation completes, the image drops it as its current animation.
    bool revert = false;
    // A step callback is set (the tick leaves such steps to the animation).
    bool stepping = false;
    // These two belong to an image, in the record its store keeps for it (Image::tick): whether the record
    // holds the state of the animation the image plays, and the image's tick counter. In an animation's own
    // state they mean nothing. They fill what would be padding, so a record takes half a cache line.
    bool hosting = false;
    int skipped = 0;

    // The step rule: moves by `frames` against the frame list as it is now (it may be empty: last = -1).
    int step(int frames)
    {
        const int last = int(data->frameOffsets.size()) - 1;
        currentFrame += frames;
        if (currentFrame == last && !loop) {
            done = true;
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
