#pragma once
// A bitmap cut into numbered rectangles for tiles: ids count 0, 1, 2 ... in the order the rectangles are added.
// Shared (std::shared_ptr) by tile maps, containers and tiles; the bitmap is shared too, so its changes show.

#include "platform/display/BitmapData.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::events {
class EventDispatcher;
}

namespace platform::display {

class Tilemap;

class Tileset {
public:
    explicit Tileset(std::shared_ptr<BitmapData> bitmapData, const std::vector<geom::Rectangle>& rects = {});
    static std::shared_ptr<Tileset> create(std::shared_ptr<BitmapData> bitmapData,
                                           const std::vector<geom::Rectangle>& rects = {})
    {
        return std::make_shared<Tileset>(std::move(bitmapData), rects);
    }

    // Appends a rectangle (bitmap pixels) and returns its id.
    int addRect(const geom::Rectangle& rect);
    // Whether a rectangle equal to `rect` is present.
    bool hasRect(const geom::Rectangle& rect) const { return getRectID(rect).has_value(); }
    // The id of the first rectangle equal to `rect`, or none.
    std::optional<int> getRectID(const geom::Rectangle& rect) const;
    // The rectangle of `id`, or none for an unknown id.
    std::optional<geom::Rectangle> getRect(int id) const;
    // Fast access for drawing: null for an unknown id.
    const geom::Rectangle* rectAt(int id) const
    {
        return id >= 0 && size_t(id) < _rects.size() ? &_rects[size_t(id)] : nullptr;
    }
    int numRects() const { return int(_rects.size()); }

    const std::shared_ptr<BitmapData>& bitmapData() const { return _bitmapData; }
    // Replaces the bitmap; the rectangles stay.
    void setBitmapData(std::shared_ptr<BitmapData> bitmapData);

    // Increases when a rectangle is added or the bitmap is replaced (not when its pixels change: see
    // BitmapData::version).
    uint64_t version() const { return _version; }

    // Records that `map` draws tiles of this set, so adding a rectangle or replacing the bitmap redraws it
    // (the map itself does not change then). Called while the map is flattened; maps gone away are dropped.
    void noteUser(Tilemap& map) const;

private:
    struct User {
        std::weak_ptr<events::EventDispatcher> life;
        Tilemap* map;
    };
    void changed();

    std::shared_ptr<BitmapData> _bitmapData;
    std::vector<geom::Rectangle> _rects;
    uint64_t _version = 1;
    mutable std::vector<User> _users;
};

using TilesetPtr = std::shared_ptr<Tileset>;

} // namespace platform::display
