#pragma once
// The tweenable properties of display objects (x, y, alpha, visible, scaleX, scaleY, rotation, width,
// height), registered with TweenProperties before the first lookup. Tile maps and every other display object
// share them; "visible" takes part only as the flag that follows alpha.

namespace platform::tween {

class DisplayObjectTweens {
public:
    static void registerProperties();
};

} // namespace platform::tween
