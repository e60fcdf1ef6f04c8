#pragma once
// Bouncing curves: easeOut bounces into the end value, easeIn (c − out(d − t) + b) bounces away from the start.

#include "platform/tween/Easing.h"

namespace platform::tween {

class Bounce {
public:
    static EasingPtr easeIn();
    static EasingPtr easeOut();

    // The bounce-out equation itself, shared by both curves.
    static double out(double t, double b, double c, double d);
};

} // namespace platform::tween
