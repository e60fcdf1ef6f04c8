#pragma once
// Semi-transparent squares, one per tenth of opacity, two grid cells a side, made on first request and kept;
// and the test whether an entity's picture fits in one grid cell (so it can be combined with such a square).

#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"

#include <array>
#include <memory>

namespace core {
class IEntity;
}

namespace assets {

class AlphaChannel : public platform::display::Sprite {
public:
    static std::shared_ptr<AlphaChannel> create() { return std::make_shared<AlphaChannel>(); }
    AlphaChannel() = default;

    // The square for `opacity` (0 up to but not including 1, in tenths, truncated); none (logged) outside.
    platform::display::BitmapDataPtr getChannel(double opacity);
    // True when the entity's class frame is at most one grid cell wide and high.
    bool canMergeAlpha(const core::IEntity* entity) const;

    // Entry i: the square of opacity i / 10, made on first request. Its size is the grid's when it was made.
    std::array<platform::display::BitmapDataPtr, 10> channels;
};

} // namespace assets
