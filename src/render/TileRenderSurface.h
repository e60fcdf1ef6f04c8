#pragma once
// Draws one level: every entity as one tile of a single tile map, filed in a tile container per game layer
// inside the background, foreground and UI set containers; in the editor's sprite mode each entity's image
// instead, in a wrapper inside a sprite per game layer. It also owns the level's spatial hash, the optional
// view mask, the scroll and parallax placement and the repeating background textures. The level owns it.

#include "math/Vector2D.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TileContainer.h"
#include "platform/display/Tilemap.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "render/IRenderSurface.h"
#include "render/SceneGraph.h"
#include "util/Pool.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace render {

class TileRenderSurface : public platform::display::Sprite, public IRenderSurface {
public:
    // The largest side of a repeating texture, pixels.
    static constexpr int MAX_TEXTURE_SIZE = 4096;

    static std::shared_ptr<TileRenderSurface> create();
    TileRenderSurface();

    bool set_spriteMode(bool value) override;
    bool get_spriteMode() const { return _spriteMode; }
    int getRectangleIndex(int a, int b, int c, int d) override;
    void resize() override;
    void insert(core::IEntity& entity, int mapType, bool tileOnly) override;
    void remove(core::IEntity& entity, int mapType, bool tileOnly) override;
    void render() override;
    void setMaskEnabled(bool enabled) override;
    void bgDirty() override;
    void cleanup() override;

    SceneGraph& get_sceneGraph() override { return sceneGraph; }
    const std::vector<std::shared_ptr<platform::display::Sprite>>& get_spriteLayers() const override
    {
        return spriteLayers;
    }
    math::Vector2D& get_scroll() override { return scroll; }
    math::Vector2D& get_bgScroll() override { return bgScroll; }
    int get_parallax() const override { return parallax; }
    void set_parallax(int value) override { parallax = value; }
    bool get_repeatBG() const override { return repeatBG; }
    void set_repeatBG(bool value) override { repeatBG = value; }

    // The child container of `container` for a game layer (1 first), made on demand with those below it.
    std::shared_ptr<platform::display::TileContainer> getRenderLayer(platform::display::TileContainer& container,
                                                                     int gameLayer);
    void resetPos();
    void buildSpriteSurface();
    void cleanSpriteSurface();
    void renderRepeatingBG();
    void buildRepeatLayers();
    // Background textures must be re-rendered before they are shown.
    bool isBgDirty() const { return _bgDirty; }
    // False once cleanup has run: the surface takes no more entities.
    bool isLive() const { return _live; }

    std::shared_ptr<platform::display::Shape> bgCanvas;
    std::shared_ptr<platform::display::Shape> bgMask;
    platform::geom::Rectangle viewRect;
    std::shared_ptr<platform::display::Sprite> spriteSurface;
    std::vector<std::shared_ptr<platform::display::Sprite>> spriteLayers;
    // Zero-based game layer to the layer sprite holding the wrappers of that layer's entities of the set.
    std::map<int, std::shared_ptr<platform::display::Sprite>> bgObjects;
    std::map<int, std::shared_ptr<platform::display::Sprite>> fgObjects;
    std::map<int, std::shared_ptr<platform::display::Sprite>> uiObjects;
    SceneGraph sceneGraph;
    std::shared_ptr<platform::display::Tilemap> tilemap;
    std::shared_ptr<platform::display::TileContainer> bgLayer;
    std::shared_ptr<platform::display::TileContainer> fgLayer;
    std::shared_ptr<platform::display::TileContainer> uiLayer;
    // Centring offset of the tile map in the ExpandView scale mode, pixels.
    math::Vector2D expandedOffset;

    // Camera offset of the foreground and the offset the repeating fills shift from, pixels.
    math::Vector2D scroll;
    math::Vector2D bgScroll;
    // Percent of the scroll the rearmost background layer follows.
    int parallax = 0;
    bool repeatBG = false;
    // Zero-based background game layer to its texture; none until built, and after bgDirty or cleanup.
    std::optional<std::map<int, std::shared_ptr<platform::display::BitmapData>>> bgRepeatLayers;
    std::vector<int> bgRepeatLayerKeys;
    // Fill of new and re-rendered textures: transparent.
    uint32_t clearPixel = 0xFFFFFF;
    platform::geom::Point destPoint;

private:
    void init();
    static int gameLayerOf(const core::IEntity& entity);
    std::map<int, std::shared_ptr<platform::display::Sprite>>& objectsFor(int mapType);
    void insertLayerSprite(int mapType, const std::shared_ptr<platform::display::Sprite>& layerSprite, int index);
    // Where a background entity is drawn into its texture, into destPoint.
    void placeInTexture(core::IEntity& entity);
    platform::geom::Point levelOffset() const;

    bool _spriteMode = false;
    bool _bgDirty = true;
    // What the repeating fills were last drawn with: the view's size, then each texture and its shift. Fills
    // given again unchanged would make the drawing be rasterised afresh every frame the camera stands still.
    std::vector<std::pair<std::shared_ptr<platform::display::BitmapData>, platform::geom::Point>> _fillsDrawn;
    platform::geom::Point _fillsView;
    bool _live = true;
    // Drawing matrices, taken and handed back per texture draw and per frame of fills.
    util::Pool<std::shared_ptr<platform::geom::Matrix>> _matrixPool{
        [] { return std::make_shared<platform::geom::Matrix>(); }};
};

} // namespace render
