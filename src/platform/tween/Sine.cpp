/*
 * Supplies one shared, stateless ease-in curve from a quarter cosine wave; tweens reach it through
 * the base calculate, which passes b = 0 and c = d = 1.
 */
#include "platform/tween/Sine.h"

#include <cmath>
#include <numbers>

namespace platform::tween {

namespace {
class SineIn final : public Easing {
public:
    double ease(double t, double b, double c, double d) override
    {
        return -c * std::cos(t / d * (std::numbers::pi / 2.0)) + c + b;
    }
};
} // namespace

EasingPtr Sine::easeIn()
{
    static EasingPtr curve = std::make_shared<SineIn>();
    return curve;
}

} // namespace platform::tween
