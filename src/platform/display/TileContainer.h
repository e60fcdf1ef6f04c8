#pragma once
// A tile that holds tiles, drawn in index order (index 0 at the bottom) through its own transform, alpha,
// visibility, blend mode, colour transform and tile set. A tile map keeps one as the root of its tiles.

#include "platform/display/Tile.h"

#include <memory>
#include <vector>

namespace platform::display {

class TileContainer : public Tile {
public:
    explicit TileContainer(double x = 0, double y = 0, double scaleX = 1, double scaleY = 1, double rotation = 0);
    static std::shared_ptr<TileContainer> create(double x = 0, double y = 0, double scaleX = 1, double scaleY = 1,
                                                 double rotation = 0)
    {
        return std::make_shared<TileContainer>(x, y, scaleX, scaleY, rotation);
    }
    ~TileContainer() override;

    // Appends on top, taking the tile from its old container first (re-adding moves it to the top). Returns the
    // tile, or null (logged) for a null tile or a container that would end up inside itself.
    std::shared_ptr<Tile> addTile(const std::shared_ptr<Tile>& tile);
    // Inserts at `index` (0 = bottom, numTiles() = top; for a tile already here, the count without it); an index
    // outside that range is logged and adds nothing.
    std::shared_ptr<Tile> addTileAt(const std::shared_ptr<Tile>& tile, int index);
    // Removes a child and returns it; a null tile or one that is not a child removes nothing and gives null.
    std::shared_ptr<Tile> removeTile(const std::shared_ptr<Tile>& tile);
    int numTiles() const { return int(_tiles.size()); }
    // The child at `index`, or null outside the range.
    std::shared_ptr<Tile> getTileAt(int index) const;
    const std::vector<std::shared_ptr<Tile>>& tiles() const { return _tiles; }

    TileContainer* asContainer() override { return this; }

private:
    friend class Tile;
    friend class Tilemap;

    // Set on a tile map's root container only.
    Tilemap* _tilemap = nullptr;
    std::vector<std::shared_ptr<Tile>> _tiles;
};

using TileContainerPtr = std::shared_ptr<TileContainer>;

} // namespace platform::display
