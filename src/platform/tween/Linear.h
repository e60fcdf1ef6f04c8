#pragma once
// Constant speed.

#include "platform/tween/Easing.h"

namespace platform::tween {

class Linear {
public:
    static EasingPtr easeNone();
};

} // namespace platform::tween
