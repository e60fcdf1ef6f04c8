#pragma once
// Base of the filters a display object can carry (drop shadow, glow). Assigning a filter list copies it, so
// each filter can clone itself.

#include <memory>

namespace platform::display {

class BitmapFilter {
public:
    virtual ~BitmapFilter() = default;
    virtual std::shared_ptr<BitmapFilter> clone() const = 0;
};

using BitmapFilterPtr = std::shared_ptr<BitmapFilter>;

} // namespace platform::display
