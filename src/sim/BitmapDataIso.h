#pragma once
// The alpha channel of a bitmap as a continuous iso function for outline tracing: negative where the sprite is
// more opaque than the threshold, positive where it is more transparent, zero on the outline. Each pixel's
// value sits at its top-left corner and the function is bilinear between neighbours.

#include "platform/physics/AABB.h"

#include <memory>

namespace platform::display {
class Bitmap;
class BitmapData;
} // namespace platform::display

namespace sim {

class BitmapDataIso {
public:
    explicit BitmapDataIso(std::shared_ptr<platform::display::BitmapData> bitmap, double alphaThreshold = 128);

    // Bitmap pixels in, the interpolated threshold less alpha out.
    double iso(double x, double y) const;
    // A display bitmap showing the sampled picture, for previews.
    std::shared_ptr<platform::display::Bitmap> graphic() const;

    std::shared_ptr<platform::display::BitmapData> bitmap;
    // Alpha level of the outline, 0 to 255.
    double alphaThreshold = 128;
    // The rectangle to trace; the whole bitmap at first.
    platform::physics::AABB bounds;

private:
    double alphaLess(int i, int j) const;
};

} // namespace sim
