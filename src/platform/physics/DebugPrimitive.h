#pragma once
// One drawing step of the physics debug view, in world pixels: what the engine asked to draw, with colours
// as 0xAARRGGBB. Kept so the view can be redrawn and checked without a screen.

#include "platform/physics/Vec2.h"

#include <cstdint>
#include <vector>

namespace platform::physics {

struct DebugPrimitive {
    enum class Kind { CIRCLE, POLYGON, SEGMENT, DOT };
    Kind kind = Kind::POLYGON;
    std::vector<Vec2> points; // circle / dot: the centre; segment: two ends; polygon: the corners
    double radius = 0.0; // circle radius, dot size, half the width of a thick segment
    double angle = 0.0; // circle: the body's rotation, drawn as a spoke
    std::uint32_t lineColour = 0;
    std::uint32_t fillColour = 0;
};

} // namespace platform::physics
