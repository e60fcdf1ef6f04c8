#pragma once
// Conversions between the straight (non-premultiplied) 0xAARRGGBB pixels of BitmapData and the premultiplied
// ones of cairo image surfaces and of the GL textures.

#include <cstdint>

namespace platform::display::ArgbPixel {

inline uint32_t alpha(uint32_t p)
{
    return p >> 24;
}
inline uint32_t red(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
inline uint32_t green(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
inline uint32_t blue(uint32_t p)
{
    return p & 0xFF;
}
inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Straight -> premultiplied, rounded to nearest.
inline uint32_t premultiply(uint32_t p)
{
    uint32_t a = alpha(p);
    if (a == 255) return p;
    if (a == 0) return 0;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return pack(a, mul(red(p)), mul(green(p)), mul(blue(p)));
}

// Premultiplied -> straight, rounded to nearest. A fully transparent pixel becomes 0.
inline uint32_t unpremultiply(uint32_t p)
{
    uint32_t a = alpha(p);
    if (a == 255) return p;
    if (a == 0) return 0;
    auto div = [a](uint32_t c) {
        uint32_t v = (c * 255 + a / 2) / a;
        return v > 255 ? 255u : v;
    };
    return pack(a, div(red(p)), div(green(p)), div(blue(p)));
}

} // namespace platform::display::ArgbPixel
