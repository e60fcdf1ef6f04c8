#pragma once
// A halo of the object's alpha: blurred, strengthened and tinted, drawn under the object (around it), or inside
// its edges when `inner`; `knockout` leaves only the glow. Blurs are stage pixels.

#include "platform/display/BitmapFilter.h"

#include <cstdint>
#include <memory>

namespace platform::display {

class GlowFilter : public BitmapFilter {
public:
    explicit GlowFilter(uint32_t color = 0xFF0000, double alpha = 1, double blurX = 6, double blurY = 6,
                        double strength = 2, int quality = 1, bool inner = false, bool knockout = false)
        : _color(color & 0xFFFFFF), _alpha(alpha), _blurX(blurX), _blurY(blurY), _strength(strength), _quality(quality),
          _inner(inner), _knockout(knockout)
    {
    }

    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<GlowFilter>(*this); }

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

private:
    uint32_t _color;
    double _alpha;
    double _blurX;
    double _blurY;
    double _strength;
    int _quality;
    bool _inner;
    bool _knockout;
};

} // namespace platform::display
