#pragma once
// A leaf that shows a BitmapData at (0, 0), stretched by its scale. The bitmap data is shared, never copied: a
// change to its pixels shows without re-binding. Hit by its whole rectangle, never the pointer target itself.

#include "platform/display/DisplayObject.h"

#include <memory>

namespace platform::display {

class BitmapData;

enum class PixelSnapping { NEVER, AUTO, ALWAYS };

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> bitmapData = nullptr, PixelSnapping pixelSnapping = PixelSnapping::AUTO,
                    bool smoothing = false);
    ~Bitmap() override;
    static std::shared_ptr<Bitmap> create(std::shared_ptr<BitmapData> bitmapData = nullptr,
                                          PixelSnapping pixelSnapping = PixelSnapping::AUTO, bool smoothing = false)
    {
        return std::make_shared<Bitmap>(std::move(bitmapData), pixelSnapping, smoothing);
    }

    const std::shared_ptr<BitmapData>& bitmapData() const { return _bitmapData; }
    void setBitmapData(std::shared_ptr<BitmapData> bitmapData);
    // Bilinear filtering when scaled; off shows magnified pixels as sharp squares.
    bool smoothing() const { return _smoothing; }
    void setSmoothing(bool value);
    PixelSnapping pixelSnapping() const { return _pixelSnapping; }
    void setPixelSnapping(PixelSnapping value) { _pixelSnapping = value; }

    std::optional<geom::Rectangle> contentBounds() const override;
    bool hitTestContent(double localX, double localY) const override;
    void renderContent(Renderer& renderer, const RenderState& state) override;

private:
    std::shared_ptr<BitmapData> _bitmapData;
    PixelSnapping _pixelSnapping;
    bool _smoothing;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

} // namespace platform::display
