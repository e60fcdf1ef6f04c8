#pragma once
// A curve that maps time to progress. Tweens call calculate(k) with k = elapsed / duration in [0, 1];
// program code that steps its own animations calls ease(t, b, c, d) (start b, change c, duration d in any unit).
// Shared by the tweens and objects that keep them; a curve may carry state (see Elastic), so share with care.

#include <memory>

namespace platform::tween {

class Easing {
public:
    virtual ~Easing() = default;

    // Progress for k = t / d: 0 at k = 0 and 1 at k = 1 for every curve but the overshooting ones.
    virtual double calculate(double k) { return ease(k, 0.0, 1.0, 1.0); }
    // The value at time t of a change from b by c over d.
    virtual double ease(double t, double b, double c, double d) = 0;
};

using EasingPtr = std::shared_ptr<Easing>;

} // namespace platform::tween
