/*
 * Supplies one shared, stateless ease-in curve whose progress is the cube of elapsed time, so
 * movement starts slowly and ends fastest.
 */
#include "platform/tween/Cubic.h"

namespace platform::tween {

namespace {
class CubicIn final : public Easing {
public:
    double calculate(double k) override { return k * k * k; }
    double ease(double t, double b, double c, double d) override
    {
        double k = t / d;
        return c * k * k * k + b;
    }
};
} // namespace

EasingPtr Cubic::easeIn()
{
    static EasingPtr curve = std::make_shared<CubicIn>();
    return curve;
}

} // namespace platform::tween
