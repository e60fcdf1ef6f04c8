#pragma once
// Cubic curve: progress k³ (in).

#include "platform/tween/Easing.h"

namespace platform::tween {

class Cubic {
public:
    static EasingPtr easeIn();
};

} // namespace platform::tween
