#pragma once
// The frames of one named animation: the atlas cell of each frame, the ticks skipped between frames and each
// frame's rectangle id in the render tile set. One record is shared by an animation and all its clones, so a
// frame edited through any of them is seen by all.
//
// The delay is also copied into the tick record of every image playing one of those animations (the frame tick
// compares against the copy), so it is set through set_delay, which updates the copies; the record keeps the
// animations that share it in a list threaded through them.

#include "platform/geom/Point.h"

#include <memory>
#include <vector>

namespace assets {

class Animation;

class AnimationData {
public:
    AnimationData() = default;
    // A copy starts with no animation sharing it.
    AnimationData(const AnimationData& other)
        : geometryBuffer(other.geometryBuffer), frameOffsets(other.frameOffsets), _delay(other._delay)
    {
    }
    AnimationData& operator=(const AnimationData&) = delete;

    // Image ticks skipped between two frame advances: a frame lasts delay + 1 ticks.
    int get_delay() const { return _delay; }
    // Seen by every image playing an animation of this record from its next tick on.
    void set_delay(int value);

    // Per frame, the id of its rectangle in the render tile set (index-aligned with frameOffsets).
    std::vector<int> geometryBuffer;
    // Per frame, its atlas cell: x column, y row, counted in cells (not pixels). The frame count.
    std::vector<platform::geom::Point> frameOffsets;

private:
    friend class Animation;

    int _delay = 0;
    // The first of the animations sharing this record (each links to the next).
    Animation* _sharing = nullptr;
};

using AnimationDataPtr = std::shared_ptr<AnimationData>;

} // namespace assets
