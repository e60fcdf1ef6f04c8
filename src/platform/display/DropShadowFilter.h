#pragma once
// A shadow of the object's alpha: blurred, strengthened, tinted and moved `distance` pixels along `angle`
// (degrees, 0 = right, 90 = down), drawn under the object, or inside it when `inner`. `knockout` leaves only the
// shadow where the object is not; `hideObject` draws the shadow alone. Distances and blurs are stage pixels.

#include "platform/display/BitmapFilter.h"

#include <cstdint>
#include <memory>

namespace platform::display {

class DropShadowFilter : public BitmapFilter {
public:
    explicit DropShadowFilter(double distance = 4, double angle = 45, uint32_t color = 0, double alpha = 1,
                              double blurX = 4, double blurY = 4, double strength = 1, int quality = 1,
                              bool inner = false, bool knockout = false, bool hideObject = false)
        : _distance(distance), _angle(angle), _color(color & 0xFFFFFF), _alpha(alpha), _blurX(blurX), _blurY(blurY),
          _strength(strength), _quality(quality), _inner(inner), _knockout(knockout), _hideObject(hideObject)
    {
    }

    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<DropShadowFilter>(*this); }

    double distance() const { return _distance; }
    void setDistance(double v) { _distance = v; }
    // Degrees.
    double angle() const { return _angle; }
    void setAngle(double v) { _angle = v; }
    // 0xRRGGBB.
    uint32_t color() const { return _color; }
    void setColor(uint32_t v) { _color = v & 0xFFFFFF; }
    double alpha() const { return _alpha; }
    void setAlpha(double v) { _alpha = v; }
    double blurX() const { return _blurX; }
    void setBlurX(double v) { _blurX = v; }
    double blurY() const { return _blurY; }
    void setBlurY(double v) { _blurY = v; }
    double strength() const { return _strength; }
    void setStrength(double v) { _strength = v; }
    // Box-blur passes.
    int quality() const { return _quality; }
    void setQuality(int v) { _quality = v; }
    bool inner() const { return _inner; }
    void setInner(bool v) { _inner = v; }
    bool knockout() const { return _knockout; }
    void setKnockout(bool v) { _knockout = v; }
    bool hideObject() const { return _hideObject; }
    void setHideObject(bool v) { _hideObject = v; }

private:
    double _distance;
    double _angle;
    uint32_t _color;
    double _alpha;
    double _blurX;
    double _blurY;
    double _strength;
    int _quality;
    bool _inner;
    bool _knockout;
    bool _hideObject;
};

} // namespace platform::display
