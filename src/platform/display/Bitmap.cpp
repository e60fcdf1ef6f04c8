/*
 * Shows a shared BitmapData as a display leaf, treating missing or empty data as nothing to draw
 * and nothing to measure. Setters that affect the picture call invalidate only when the value
 * really changes.
 */
#include "platform/display/Bitmap.h"

#include "platform/display/BitmapData.h"
#include "platform/display/Renderer.h"

namespace platform::display {

Bitmap::Bitmap(std::shared_ptr<BitmapData> bitmapData, PixelSnapping pixelSnapping, bool smoothing)
    : _bitmapData(std::move(bitmapData)), _pixelSnapping(pixelSnapping), _smoothing(smoothing)
{
}

Bitmap::~Bitmap() = default;

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> bitmapData)
{
    // Compares the objects, not their pixels: another bitmap with equal contents still replaces
    // the current one.
    if (bitmapData == _bitmapData) return;
    _bitmapData = std::move(bitmapData);
    invalidate();
}

void Bitmap::setSmoothing(bool value)
{
    if (value == _smoothing) return;
    _smoothing = value;
    invalidate();
}

std::optional<geom::Rectangle> Bitmap::contentBounds() const
{
    // An empty bitmap, such as a disposed one, reports no bounds at all instead of a 0 x 0
    // rectangle at the origin.
    if (!_bitmapData || _bitmapData->isEmpty()) return std::nullopt;
    return _bitmapData->rect();
}

bool Bitmap::hitTestContent(double localX, double localY) const
{
    // The whole rectangle, not per pixel: an invisible picture still takes the pointer.
    return _bitmapData && _bitmapData->rect().contains(localX, localY);
}

void Bitmap::renderContent(Renderer& renderer, const RenderState& state)
{
    if (_bitmapData && !_bitmapData->isEmpty()) renderer.drawBitmapData(*_bitmapData, nullptr, state, _smoothing);
}

} // namespace platform::display
