/*
 * Gives an outline tracer a signed alpha field it can sample at fractional positions, blending
 * four pixel readings into each sample. Without a bitmap the field equals the threshold
 * everywhere, so a positive threshold leaves no inside.
 */
#include "sim/BitmapDataIso.h"

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/NumberFormat.h"

namespace sim {

BitmapDataIso::BitmapDataIso(std::shared_ptr<platform::display::BitmapData> bitmapData, double threshold)
    : bitmap(std::move(bitmapData)), alphaThreshold(threshold)
{
    if (bitmap) bounds = platform::physics::AABB(0, 0, bitmap->width(), bitmap->height());
}

double BitmapDataIso::alphaLess(int i, int j) const
{
    // getPixel32 reads 0 outside the bitmap, so pixels beyond it count as transparent.
    uint32_t argb = bitmap ? bitmap->getPixel32(i, j) : 0;
    return alphaThreshold - double(argb >> 24);
}

double BitmapDataIso::iso(double x, double y) const
{
    using platform::runtime::NumberFormat;
    const int width = bitmap ? bitmap->width() : 0;
    const int height = bitmap ? bitmap->height() : 0;
    int ix = NumberFormat::toInt(x);
    int iy = NumberFormat::toInt(y);
    if (ix < 0) ix = 0;
    if (iy < 0) iy = 0;
    // At x equal to the width the last column is used with fx 1, so the sample comes wholly from
    // the transparent pixel beyond.
    if (ix >= width) ix = width - 1;
    if (iy >= height) iy = height - 1;
    const double fx = x - ix;
    const double fy = y - iy;
    // Alpha 255 beside 0 at threshold 128 blends -127 with 128, crossing zero at fx = 127/255.
    return alphaLess(ix, iy) * (1 - fx) * (1 - fy) + alphaLess(ix + 1, iy) * fx * (1 - fy) +
           alphaLess(ix, iy + 1) * (1 - fx) * fy + alphaLess(ix + 1, iy + 1) * fx * fy;
}

std::shared_ptr<platform::display::Bitmap> BitmapDataIso::graphic() const
{
    return platform::display::Bitmap::create(bitmap);
}

} // namespace sim
