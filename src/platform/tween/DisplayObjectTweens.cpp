/*
 * Fills the display object table with getter and setter pairs that go through the object's own
 * accessors and exchange plain doubles with the tweens. TweenProperties::tables() runs the
 * registration on its first call, and each define goes back through that function to reach the
 * table. Defining a name again replaces its pair.
 */
#include "platform/tween/DisplayObjectTweens.h"

#include "platform/display/DisplayObject.h"
#include "platform/tween/TweenProperties.h"

namespace platform::tween {

void DisplayObjectTweens::registerProperties()
{
    using display::DisplayObject;
    using P = TweenProperties;
    P::define<DisplayObject>(
        "x", [](DisplayObject& o) { return o.x(); }, [](DisplayObject& o, double v) { o.setX(v); });
    P::define<DisplayObject>(
        "y", [](DisplayObject& o) { return o.y(); }, [](DisplayObject& o, double v) { o.setY(v); });
    // Actuate::tween compares against this literal name to bring in "visible", so renaming either
    // one breaks the pairing.
    P::define<DisplayObject>(
        "alpha", [](DisplayObject& o) { return o.alpha(); }, [](DisplayObject& o, double v) { o.setAlpha(v); });
    // The flag travels as a number: it reads as 1.0 or 0.0, and any non-zero value written shows
    // the object.
    P::define<DisplayObject>(
        "visible", [](DisplayObject& o) { return o.visible() ? 1.0 : 0.0; },
        [](DisplayObject& o, double v) { o.setVisible(v != 0); });
    P::define<DisplayObject>(
        "scaleX", [](DisplayObject& o) { return o.scaleX(); }, [](DisplayObject& o, double v) { o.setScaleX(v); });
    P::define<DisplayObject>(
        "scaleY", [](DisplayObject& o) { return o.scaleY(); }, [](DisplayObject& o, double v) { o.setScaleY(v); });
    P::define<DisplayObject>(
        "rotation", [](DisplayObject& o) { return o.rotation(); },
        [](DisplayObject& o, double v) { o.setRotation(v); });
    P::define<DisplayObject>(
        "width", [](DisplayObject& o) { return o.width(); }, [](DisplayObject& o, double v) { o.setWidth(v); });
    P::define<DisplayObject>(
        "height", [](DisplayObject& o) { return o.height(); }, [](DisplayObject& o, double v) { o.setHeight(v); });
}

} // namespace platform::tween
