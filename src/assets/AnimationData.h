#pragma once
// The frames of one named animation: the atlas cell of each frame, the ticks skipped between frames and each
// frame's rectangle id in the render tile set. One record is shared by an animation and all its clones, so a
// frame edited through any of them is seen by all.

#include "platform/geom/Point.h"

#include <memory>
#include <vector>

namespace assets {

struct AnimationData {
    // Image ticks skipped between two frame advances: a frame lasts delay + 1 ticks.
    int delay = 0;
    // Per frame, the id of its rectangle in the render tile set (index-aligned with frameOffsets).
    std::vector<int> geometryBuffer;
    // Per frame, its atlas cell: x column, y row, counted in cells (not pixels). The frame count.
    std::vector<platform::geom::Point> frameOffsets;
};

using AnimationDataPtr = std::shared_ptr<AnimationData>;

} // namespace assets
