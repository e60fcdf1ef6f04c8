#pragma once
// The units the rest of the program speaks to the physics layer in, and the factors between them. The
// engine works in world pixels (y down), seconds and radians; the program's body interface speaks whole
// degrees and velocities and impulses divided by FORCE_SCALE.

#include "platform/physics/Vec2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform::physics {

struct Units {
    // One fixed step per processed frame, seconds.
    static constexpr double STEP = 1.0 / 30.0;
    // Game gravity (whole numbers) to pixels / s^2.
    static constexpr int GRAVITY_FACTOR = 30;
    // A class's restitution to a material's elasticity.
    static constexpr double BOUNCE_FACTOR = 2.05;
    // User-facing drag to the world drag of a space.
    static constexpr double DRAG_FACTOR = 10.0;
    // The world drag every new space starts with.
    static constexpr double DEFAULT_DRAG = 0.015;
    // Interface velocity / impulse to engine velocity / impulse.
    static constexpr double FORCE_SCALE = 27.3;
    // Interface motor push to engine impulse (a decimal constant as written, not a ratio).
    static constexpr double MOTOR_SCALE = 0.71842105263;

    // Gravity from the game's whole-number components: 32-bit products, then floating point.
    static Vec2 gravityFromGame(std::int32_t gx, std::int32_t gy) { return Vec2(times30(gx), times30(gy)); }
    static double degreesToRadians(double degrees) { return degrees * (std::numbers::pi / 180.0); }
    // Whole degrees, halves rounding up; not normalised (two turns read 720). NaN reads 0; beyond the int
    // range the nearest end.
    static int radiansToDegrees(double radians)
    {
        double degrees = std::floor(radians * 180.0 / std::numbers::pi + 0.5);
        if (std::isnan(degrees)) return 0;
        return static_cast<int>(std::clamp(degrees, -2147483648.0, 2147483647.0));
    }

private:
    // Wraps like the 32-bit product it stands for instead of overflowing.
    static double times30(std::int32_t g)
    {
        return static_cast<double>(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(g) * static_cast<std::uint32_t>(GRAVITY_FACTOR)));
    }
};

} // namespace platform::physics
