#pragma once
// Per-channel multipliers and offsets applied to a pixel before blending: channel' = clamp(channel * mult +
// offset, 0, 255). Multipliers are not clamped: above 1 strengthens, negative passes through.

#include <cstdint>

namespace platform::geom {

struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    ColorTransform() = default;
    ColorTransform(double rM, double gM, double bM, double aM = 1, double rO = 0, double gO = 0, double bO = 0,
                   double aO = 0)
        : redMultiplier(rM), greenMultiplier(gM), blueMultiplier(bM), alphaMultiplier(aM), redOffset(rO),
          greenOffset(gO), blueOffset(bO), alphaOffset(aO)
    {
    }

    // The colour as 0xRRGGBB from the offsets.
    uint32_t color() const;
    // A solid silhouette: RGB multipliers 0, offsets to the colour; alpha kept.
    void setColor(uint32_t rgb);
    bool isIdentity() const;
    // this = this followed by `second`.
    void concat(const ColorTransform& second);
    // Applies to a non-premultiplied 0xAARRGGBB pixel.
    uint32_t apply(uint32_t argb) const;

    bool operator==(const ColorTransform& o) const;
};

} // namespace platform::geom
