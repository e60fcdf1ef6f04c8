#pragma once
// Quadratic curves: progress k² (in) and 1 − (1 − k)² (out).

#include "platform/tween/Easing.h"

namespace platform::tween {

class Quad {
public:
    static EasingPtr easeIn();
    static EasingPtr easeOut();
};

} // namespace platform::tween
