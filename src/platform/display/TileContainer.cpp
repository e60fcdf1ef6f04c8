/*
 * Keeps the ordered list of children in step with their raw parent links. Adding first takes a
 * tile out of its old container, and a successful add or removal ends in changed() on the
 * container, so the map above is redrawn. Refused calls return null before anything is modified.
 */
#include "platform/display/TileContainer.h"

#include "platform/runtime/Log.h"

#include <algorithm>

namespace platform::display {

TileContainer::TileContainer(double x, double y, double scaleX, double scaleY, double rotation)
    : Tile(0, x, y, scaleX, scaleY, rotation)
{
}

TileContainer::~TileContainer()
{
    // Children may outlive their container (the program holds them): cut their parent links.
    for (auto& tile : _tiles) tile->_parent = nullptr;
}

std::shared_ptr<Tile> TileContainer::addTileAt(const std::shared_ptr<Tile>& tile, int index)
{
    if (!tile) {
        QLOG("ERROR: cannot add a null tile");
        return nullptr;
    }
    // Starts at this container and climbs, so adding it to itself is refused too. A cycle would
    // make the climb in tilemap() endless.
    for (const Tile* p = this; p; p = p->_parent) {
        if (p == tile.get()) {
            QLOG("ERROR: a tile container cannot be added inside itself");
            return nullptr;
        }
    }
    // A tile already here is erased before it is inserted, so with three children one of them may
    // move to 0..2, not 3.
    int count = numTiles() - (tile->_parent == this ? 1 : 0);
    if (index < 0 || index > count) {
        QLOG("ERROR: tile index ", index, " is outside 0..", count, "; the tile was not added");
        return nullptr;
    }
    std::shared_ptr<Tile> keep = tile; // the old container may hold the last strong reference
    if (TileContainer* old = tile->_parent) {
        auto it = std::find(old->_tiles.begin(), old->_tiles.end(), tile);
        if (it != old->_tiles.end()) old->_tiles.erase(it);
        tile->_parent = nullptr;
        // The old container may belong to another map, which needs its own notice; a move within
        // this container is covered by the one below.
        if (old != this) old->changed();
    }
    _tiles.insert(_tiles.begin() + index, keep);
    keep->_parent = this;
    changed();
    return keep;
}

std::shared_ptr<Tile> TileContainer::addTile(const std::shared_ptr<Tile>& tile)
{
    return addTileAt(tile, numTiles() - (tile && tile->_parent == this ? 1 : 0));
}

std::shared_ptr<Tile> TileContainer::removeTile(const std::shared_ptr<Tile>& tile)
{
    if (!tile || tile->_parent != this) return nullptr;
    auto it = std::find(_tiles.begin(), _tiles.end(), tile);
    if (it == _tiles.end()) return nullptr;
    // Taken before the erase, which may drop the last other reference.
    std::shared_ptr<Tile> keep = *it;
    _tiles.erase(it);
    keep->_parent = nullptr;
    changed();
    return keep;
}

std::shared_ptr<Tile> TileContainer::getTileAt(int index) const
{
    if (index < 0 || index >= numTiles()) return nullptr;
    return _tiles[size_t(index)];
}

} // namespace platform::display
