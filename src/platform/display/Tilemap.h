#pragma once
// A display-list leaf that draws many tiles of tile sets, cut to its width x height. Its tiles live in a root
// TileContainer it owns; the renderer asks for them flattened into draw items in painter's order and batches
// them by bitmap and blend mode. Never a pointer target: its rectangle makes an interactive ancestor hittable.

#include "platform/display/DisplayObject.h"
#include "platform/display/TileContainer.h"
#include "platform/display/Tileset.h"

#include <memory>
#include <vector>

namespace platform::display {

// One tile ready to draw: the rectangle `rect` of `bitmap` (pixels) placed by `matrix` (tile pixels -> the
// space flatten was given), with the product of the tile's and its containers' alphas, their combined colour
// transform (alpha multiplier included, the alphas above not) and the blend mode that applies.
struct TileDrawItem {
    const Tileset* tileset = nullptr;
    const BitmapData* bitmap = nullptr;
    geom::Rectangle rect;
    geom::Matrix matrix;
    double alpha = 1;
    bool hasColorTransform = false;
    geom::ColorTransform colorTransform;
    BlendMode blendMode = BlendMode::NORMAL;
};

class Tilemap : public DisplayObject {
public:
    Tilemap(int width, int height, std::shared_ptr<Tileset> tileset = nullptr, bool smoothing = true);
    static std::shared_ptr<Tilemap> create(int width, int height, std::shared_ptr<Tileset> tileset = nullptr,
                                           bool smoothing = true)
    {
        return std::make_shared<Tilemap>(width, height, std::move(tileset), smoothing);
    }
    ~Tilemap() override;

    // The size the tiles are cut to, in the map's own pixels (whole pixels; the displayed size is this times
    // the scale). Setting it changes the cut, not the scale; negative values count as 0.
    int mapWidth() const { return _mapWidth; }
    int mapHeight() const { return _mapHeight; }
    void setWidth(double value) override;
    void setHeight(double value) override;
    double width() const override { return DisplayObject::width(); }
    double height() const override { return DisplayObject::height(); }

    // The tile set of tiles (and containers) that have none of their own; may be null.
    const std::shared_ptr<Tileset>& tileset() const { return _tileset; }
    void setTileset(std::shared_ptr<Tileset> tileset);
    // Bilinear (true) or nearest sampling of the tiles.
    bool smoothing() const { return _smoothing; }
    void setSmoothing(bool on);

    std::shared_ptr<Tile> addTile(const std::shared_ptr<Tile>& tile) { return _root->addTile(tile); }
    std::shared_ptr<Tile> addTileAt(const std::shared_ptr<Tile>& tile, int index)
    {
        return _root->addTileAt(tile, index);
    }
    std::shared_ptr<Tile> removeTile(const std::shared_ptr<Tile>& tile) { return _root->removeTile(tile); }
    int numTiles() const { return _root->numTiles(); }
    std::shared_ptr<Tile> getTileAt(int index) const { return _root->getTileAt(index); }
    // The container top-level tiles belong to (their parent()).
    TileContainer& root() const { return *_root; }

    // Appends the visible tiles that have a tile set, a known rectangle and some alpha, in painter's order,
    // with their matrices concatenated onto `toTarget` and blend modes defaulting to `inherited`.
    void flatten(std::vector<TileDrawItem>& out, const geom::Matrix& toTarget = geom::Matrix(),
                 BlendMode inherited = BlendMode::NORMAL) const;

    std::optional<geom::Rectangle> contentBounds() const override;
    bool hitTestContent(double localX, double localY) const override;
    void renderContent(Renderer& renderer, const RenderState& state) override;

private:
    int _mapWidth = 0;
    int _mapHeight = 0;
    std::shared_ptr<Tileset> _tileset;
    bool _smoothing = true;
    std::shared_ptr<TileContainer> _root;
};

using TilemapPtr = std::shared_ptr<Tilemap>;

} // namespace platform::display
