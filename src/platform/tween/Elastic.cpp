/*
 * Produces a swing that grows exponentially towards the end value, with an amplitude the object
 * remembers between calls.
 */
#include "platform/tween/Elastic.h"

#include <cmath>
#include <numbers>

namespace platform::tween {

std::shared_ptr<Elastic> Elastic::easeIn(double amplitude, double period)
{
    return std::make_shared<Elastic>(amplitude, period);
}

double Elastic::ease(double t, double b, double c, double d)
{
    if (t == 0.0) return b;
    double k = t / d;
    if (k == 1.0) return b + c;
    double s;
    // With amplitude 0.1, period 0.4 and c = 1, the first call stores 1 and takes s = 0.1; later
    // calls reach the same 0.1 through asin(1).
    if (_amplitude < std::abs(c)) {
        _amplitude = c;
        s = _period / 4.0;
    } else if (_amplitude == 0.0) {
        s = 0.0; // c is 0 too: no swing, and asin(0 / 0) would turn the result into NaN
    } else {
        s = _period / (2.0 * std::numbers::pi) * std::asin(c / _amplitude);
    }
    return -(_amplitude * std::pow(2.0, 10.0 * (k - 1.0)) *
             std::sin(((k - 1.0) * d - s) * (2.0 * std::numbers::pi) / _period)) +
           b;
}

} // namespace platform::tween
