#pragma once
// Exponential curves. easeOut (1 − 2^(−10k), exactly 1 at k = 1) is the tweens' default.

#include "platform/tween/Easing.h"

namespace platform::tween {

class Expo {
public:
    static EasingPtr easeIn();
    static EasingPtr easeOut();
};

} // namespace platform::tween
