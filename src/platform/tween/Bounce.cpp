/*
 * Traces a change as four parabolic arcs in one shared equation, which the ease-in curve runs
 * backwards in time; each curve is a stateless object made on first request.
 */
#include "platform/tween/Bounce.h"

namespace platform::tween {

double Bounce::out(double t, double b, double c, double d)
{
    double k = t / d;
    if (k < 1.0 / 2.75) return c * (7.5625 * k * k) + b;
    if (k < 2.0 / 2.75) {
        // Centres k on the arc's lowest point: at k = 2 / 2.75 the offset is 0.5 / 2.75, the
        // square term gives 0.25 and the sum is 1, where the next arc begins.
        k -= 1.5 / 2.75;
        return c * (7.5625 * k * k + 0.75) + b;
    }
    if (k < 2.5 / 2.75) {
        k -= 2.25 / 2.75;
        return c * (7.5625 * k * k + 0.9375) + b;
    }
    k -= 2.625 / 2.75;
    return c * (7.5625 * k * k + 0.984375) + b;
}

namespace {
class BounceIn final : public Easing {
public:
    double ease(double t, double b, double c, double d) override { return c - Bounce::out(d - t, 0.0, c, d) + b; }
};

class BounceOut final : public Easing {
public:
    double ease(double t, double b, double c, double d) override { return Bounce::out(t, b, c, d); }
};
} // namespace

EasingPtr Bounce::easeIn()
{
    static EasingPtr curve = std::make_shared<BounceIn>();
    return curve;
}

EasingPtr Bounce::easeOut()
{
    static EasingPtr curve = std::make_shared<BounceOut>();
    return curve;
}

} // namespace platform::tween
