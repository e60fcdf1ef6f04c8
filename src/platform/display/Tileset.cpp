#include "platform/display/Tileset.h"

#include "platform/display/Tilemap.h"

#include <algorithm>

namespace platform::display {

Tileset::Tileset(std::shared_ptr<BitmapData> bitmapData, const std::vector<geom::Rectangle>& rects)
    : _bitmapData(std::move(bitmapData)), _rects(rects)
{
}

int Tileset::addRect(const geom::Rectangle& rect)
{
    _rects.push_back(rect);
    changed();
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
    changed();
}

void Tileset::changed()
{
    ++_version;
    // Invalidating only marks flags, so the list cannot change under this loop.
    for (const User& user : _users)
        if (!user.life.expired()) user.map->invalidate();
}

void Tileset::noteUser(Tilemap& map) const
{
    for (const User& user : _users)
        if (user.map == &map && !user.life.expired()) return;
    std::weak_ptr<events::EventDispatcher> life = map.weak_from_this();
    // A map not owned by a shared_ptr cannot be checked for life later; it is not recorded.
    if (life.expired()) return;
    std::erase_if(_users, [&](const User& u) { return u.life.expired() || u.map == &map; });
    _users.push_back({std::move(life), &map});
}

} // namespace platform::display
