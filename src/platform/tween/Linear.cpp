/*
 * Supplies one shared, stateless curve that returns progress unchanged, so equal steps of time
 * give equal steps of value.
 */
#include "platform/tween/Linear.h"

namespace platform::tween {

namespace {
class LinearNone final : public Easing {
public:
    double calculate(double k) override { return k; }
    double ease(double t, double b, double c, double d) override { return c * t / d + b; }
};
} // namespace

EasingPtr Linear::easeNone()
{
    static EasingPtr curve = std::make_shared<LinearNone>();
    return curve;
}

} // namespace platform::tween
