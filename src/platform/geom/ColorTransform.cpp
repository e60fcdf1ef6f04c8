/*
 * Scales and shifts the four channels of a colour in double precision and packs the results back
 * into bytes. apply() does this for one pixel, while concat() folds two transforms into one
 * without clamping, so the 0 to 255 limits take effect only when a pixel or a colour is read out.
 * setColor() stores a plain colour in the RGB offsets, where color() finds it again.
 */
#include "platform/geom/ColorTransform.h"

#include <cmath>

namespace platform::geom {

namespace {
uint32_t channel(uint32_t value, double mult, double offset)
{
    double v = value * mult + offset;
    if (!(v > 0)) return 0; // also NaN
    // Both limits are tested before the cast, because converting a double outside the target's
    // range is undefined.
    if (v >= 255) return 255;
    // The fraction is cut, not rounded: 255 * 0.5 + 0 = 127.5 gives 127.
    return static_cast<uint32_t>(v);
}

uint32_t offsetByte(double offset)
{
    if (!(offset > 0)) return 0;
    if (offset >= 255) return 255;
    return static_cast<uint32_t>(offset);
}
} // namespace

uint32_t ColorTransform::color() const
{
    return (offsetByte(redOffset) << 16) | (offsetByte(greenOffset) << 8) | offsetByte(blueOffset);
}

void ColorTransform::setColor(uint32_t rgb)
{
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    redOffset = (rgb >> 16) & 0xFF;
    greenOffset = (rgb >> 8) & 0xFF;
    blueOffset = rgb & 0xFF;
}

bool ColorTransform::isIdentity() const
{
    return *this == ColorTransform();
}

void ColorTransform::concat(const ColorTransform& s)
{
    // The offsets come before the multipliers so that concat(*this) still reads the old
    // multipliers. Multiplier 2, offset 10 followed by multiplier 0.5, offset 5 gives offset 10 *
    // 0.5 + 5 = 10 and multiplier 1.
    redOffset = redOffset * s.redMultiplier + s.redOffset;
    greenOffset = greenOffset * s.greenMultiplier + s.greenOffset;
    blueOffset = blueOffset * s.blueMultiplier + s.blueOffset;
    alphaOffset = alphaOffset * s.alphaMultiplier + s.alphaOffset;
    redMultiplier *= s.redMultiplier;
    greenMultiplier *= s.greenMultiplier;
    blueMultiplier *= s.blueMultiplier;
    alphaMultiplier *= s.alphaMultiplier;
}

uint32_t ColorTransform::apply(uint32_t argb) const
{
    uint32_t a = channel(argb >> 24, alphaMultiplier, alphaOffset);
    uint32_t r = channel((argb >> 16) & 0xFF, redMultiplier, redOffset);
    uint32_t g = channel((argb >> 8) & 0xFF, greenMultiplier, greenOffset);
    uint32_t b = channel(argb & 0xFF, blueMultiplier, blueOffset);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

bool ColorTransform::operator==(const ColorTransform& o) const
{
    return redMultiplier == o.redMultiplier && greenMultiplier == o.greenMultiplier &&
           blueMultiplier == o.blueMultiplier && alphaMultiplier == o.alphaMultiplier && redOffset == o.redOffset &&
           greenOffset == o.greenOffset && blueOffset == o.blueOffset && alphaOffset == o.alphaOffset;
}

} // namespace platform::geom
