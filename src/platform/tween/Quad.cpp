/*
 * Supplies two stateless quadratic curves, one speeding up from rest and one slowing to rest, each
 * a single object shared by its callers.
 */
#include "platform/tween/Quad.h"

namespace platform::tween {

namespace {
class QuadIn final : public Easing {
public:
    double calculate(double k) override { return k * k; }
    double ease(double t, double b, double c, double d) override
    {
        double k = t / d;
        return c * k * k + b;
    }
};

class QuadOut final : public Easing {
public:
    // Equals 2k - k * k: k = 0.5 gives 0.75, three quarters of the way at half time.
    double calculate(double k) override { return -k * (k - 2.0); }
    double ease(double t, double b, double c, double d) override
    {
        double k = t / d;
        return -c * k * (k - 2.0) + b;
    }
};
} // namespace

EasingPtr Quad::easeIn()
{
    static EasingPtr curve = std::make_shared<QuadIn>();
    return curve;
}

EasingPtr Quad::easeOut()
{
    static EasingPtr curve = std::make_shared<QuadOut>();
    return curve;
}

} // namespace platform::tween
