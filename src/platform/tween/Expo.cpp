/*
 * Supplies two stateless exponential curves, each one shared object, and pins by comparison the
 * endpoint that the power of two does not reach.
 */
#include "platform/tween/Expo.h"

#include <cmath>

namespace platform::tween {

namespace {
class ExpoIn final : public Easing {
public:
    double ease(double t, double b, double c, double d) override
    {
        // Without the test the change would begin at c / 1024 instead of zero, because the power
        // is 2^-10 there.
        return t == 0.0 ? b : c * std::pow(2.0, 10.0 * (t / d - 1.0)) + b;
    }
};

class ExpoOut final : public Easing {
public:
    double calculate(double k) override { return k == 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * k); }
    double ease(double t, double b, double c, double d) override
    {
        return t == d ? b + c : c * (1.0 - std::pow(2.0, -10.0 * t / d)) + b;
    }
};
} // namespace

EasingPtr Expo::easeIn()
{
    static EasingPtr curve = std::make_shared<ExpoIn>();
    return curve;
}

EasingPtr Expo::easeOut()
{
    static EasingPtr curve = std::make_shared<ExpoOut>();
    return curve;
}

} // namespace platform::tween
