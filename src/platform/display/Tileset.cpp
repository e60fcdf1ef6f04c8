#include "platform/display/Tileset.h"

namespace platform::display {

Tileset::Tileset(std::shared_ptr<BitmapData> bitmapData, const std::vector<geom::Rectangle>& rects)
    : _bitmapData(std::move(bitmapData)), _rects(rects)
{
}

int Tileset::addRect(const geom::Rectangle& rect)
{
    _rects.push_back(rect);
    ++_version;
    return int(_rects.size()) - 1;
}

std::optional<int> Tileset::getRectID(const geom::Rectangle& rect) const
{
    for (size_t i = 0; i < _rects.size(); ++i)
        if (_rects[i].equals(rect)) return int(i);
    return std::nullopt;
}

std::optional<geom::Rectangle> Tileset::getRect(int id) const
{
    const geom::Rectangle* r = rectAt(id);
    if (!r) return std::nullopt;
    return *r;
}

void Tileset::setBitmapData(std::shared_ptr<BitmapData> bitmapData)
{
    if (bitmapData == _bitmapData) return;
    _bitmapData = std::move(bitmapData);
    ++_version;
}

} // namespace platform::display
