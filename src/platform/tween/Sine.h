#pragma once
// Sine curve (in): 1 − cos(k·π/2). Evaluated in floating point it can end a hair short of b + c at t = d;
// callers that need the exact end value set it themselves.

#include "platform/tween/Easing.h"

namespace platform::tween {

class Sine {
public:
    static EasingPtr easeIn();
};

} // namespace platform::tween
