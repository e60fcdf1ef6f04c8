/*
 * Draws a level's entities in three sets, background, foreground and UI, either as tiles in a
 * tilemap or, in sprite mode, as sprites on a separate surface. insert gives an entity a tile
 * container and a layer sprite by its game layer and files it in the spatial hash; remove undoes
 * this with the same map type and layer. Once per frame render settles marked moves, scrolls the
 * layers and, with repeatBG, paints the background through textures on bgCanvas instead of tiles.
 * _bgDirty carries changes from insert, remove and resize to that painting. After cleanup both
 * insert and remove are refused.
 */
#include "render/TileRenderSurface.h"

#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/Image.h"
#include "components/SimpleSprite.h"
#include "core/IEntity.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "platform/display/Graphics.h"
#include "platform/display/Tile.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using platform::display::Sprite;
using platform::display::TileContainer;
using platform::runtime::NumberFormat;

namespace render {

namespace {

bool expandView()
{
    return app::Builder::scaleMode == app::ScaleMode::ExpandView;
}

// The world's view rectangle, or the design size while no world exists (logged).
platform::geom::Rectangle worldViewRect()
{
    // In this mode the rectangle stays at the design size; resize accounts for the real view by
    // shifting the tilemap.
    if (expandView()) return {0, 0, double(app::Builder::WIDTH), double(app::Builder::HEIGHT)};
    auto* world = game::IWorld::get_current();
    if (!world) {
        QLOG("Error: render surface sized without a world, using the design size");
        return {0, 0, double(app::Builder::WIDTH), double(app::Builder::HEIGHT)};
    }
    return {0, 0, double(world->get_viewWidth()), double(world->get_viewHeight())};
}

game::ILevel* currentLevel()
{
    auto* world = game::IWorld::get_current();
    return world ? world->get_level() : nullptr;
}

} // namespace

// The display tree is built by init once the shared pointer exists; a surface constructed without
// it has no tilemap or layers to work with.
std::shared_ptr<TileRenderSurface> TileRenderSurface::create()
{
    auto surface = std::make_shared<TileRenderSurface>();
    surface->init();
    return surface;
}

TileRenderSurface::TileRenderSurface() = default;

// Child order is drawing order: bgCanvas goes in before the tilemap so the repeated background
// lies beneath the tiles, and the containers at 0, 1 and 2 stack background, foreground and UI.
void TileRenderSurface::init()
{
    viewRect = worldViewRect();
    bgCanvas = platform::display::Shape::create();
    addChild(bgCanvas);
    tilemap =
        platform::display::Tilemap::create(NumberFormat::toInt(viewRect.width), NumberFormat::toInt(viewRect.height));
    bgLayer = TileContainer::create();
    fgLayer = TileContainer::create();
    uiLayer = TileContainer::create();
    tilemap->addTileAt(bgLayer, 0);
    tilemap->addTileAt(fgLayer, 1);
    tilemap->addTileAt(uiLayer, 2);
    addChild(tilemap);
}

// insert and remove both take the layer from here, so a class must report the same layer at both
// calls; otherwise the removal looks under the wrong layer sprite and the wrong hash layer.
int TileRenderSurface::gameLayerOf(const core::IEntity& entity)
{
    // Game layers count from 1; a class that reports less is drawn in the first.
    auto* entityClass = entity.get_entityClass();
    return entityClass ? std::max(1, entityClass->get_gameLayer()) : 1;
}

int TileRenderSurface::getRectangleIndex(int, int, int, int)
{
    return -1;
}

void TileRenderSurface::resize()
{
    viewRect = worldViewRect();
    if (expandView()) {
        auto* world = game::IWorld::get_current();
        int viewWidth = world ? world->get_viewWidth() : app::Builder::WIDTH;
        int viewHeight = world ? world->get_viewHeight() : app::Builder::HEIGHT;
        // Half the difference centres the design area: a view 200 pixels wider than the design
        // width gives an x offset of 100, a narrower one a negative offset.
        expandedOffset.x = double(viewWidth - app::Builder::WIDTH) / 2;
        expandedOffset.y = double(viewHeight - app::Builder::HEIGHT) / 2;
        tilemap->setX(expandedOffset.x);
        tilemap->setY(expandedOffset.y);
    }
    tilemap->setWidth(NumberFormat::toInt(viewRect.width));
    tilemap->setHeight(NumberFormat::toInt(viewRect.height));
    _bgDirty = true;
    resetPos();
}

platform::geom::Point TileRenderSurface::levelOffset() const
{
    auto* level = currentLevel();
    auto bg = level ? level->get_bgLayer() : nullptr;
    return bg ? platform::geom::Point(bg->x(), bg->y()) : platform::geom::Point(0, 0);
}

// Outside sprite mode the surface stands where the level's background layer stands. render
// subtracts that same offset from the scroll, so the two belong together.
void TileRenderSurface::resetPos()
{
    if (_spriteMode) {
        setX(0);
        setY(0);
        return;
    }
    auto offset = levelOffset();
    setX(offset.x);
    setY(offset.y);
}

// Missing containers are filled in up to the one asked for: game layer 3 in an empty set creates
// indexes 0, 1 and 2 and returns the last. The cast relies on the set containers holding nothing
// but TileContainers.
std::shared_ptr<TileContainer> TileRenderSurface::getRenderLayer(TileContainer& container, int gameLayer)
{
    int index = std::max(1, gameLayer) - 1;
    while (index > container.numTiles() - 1) container.addTile(TileContainer::create());
    return std::static_pointer_cast<TileContainer>(container.getTileAt(index));
}

// Keys of these maps are the game layer minus 1. An unknown map type falls back to the foreground,
// matching the container choice in insert.
std::map<int, std::shared_ptr<Sprite>>& TileRenderSurface::objectsFor(int mapType)
{
    if (mapType == game::ILevel::MAP_BG) return bgObjects;
    if (mapType == game::ILevel::MAP_UI) return uiObjects;
    return fgObjects;
}

// Keeps the layer sprites in ascending order of the number in their names: with 0, 2 and 5
// present, 3 goes in before 5. The map type serves as an index into spriteLayers, and nothing is
// inserted while that list is too short.
void TileRenderSurface::insertLayerSprite(int mapType, const std::shared_ptr<Sprite>& layerSprite, int index)
{
    int set = std::clamp(mapType, 0, 2);
    if (size_t(set) >= spriteLayers.size()) return;
    auto& spriteLayer = spriteLayers[size_t(set)];
    for (int i = 0; i < spriteLayer->numChildren(); ++i) {
        if (std::strtol(spriteLayer->getChildAt(i)->name().c_str(), nullptr, 10) > index) {
            spriteLayer->addChildAt(layerSprite, i);
            return;
        }
    }
    spriteLayer->addChild(layerSprite);
}

// With tileOnly the layer sprites and the image wrapper are left alone; the tile and the spatial
// hash are handled either way.
void TileRenderSurface::insert(core::IEntity& entity, int mapType, bool tileOnly)
{
    if (!_live) {
        QLOG("Error: render surface is cleaned up, cannot insert ", entity.toString());
        return;
    }
    auto* entityClass = entity.get_entityClass();
    const int gameLayer = gameLayerOf(entity);
    TileContainer* setContainer = fgLayer.get();
    if (mapType == game::ILevel::MAP_BG) {
        setContainer = bgLayer.get();
        _bgDirty = true;
    } else if (mapType == game::ILevel::MAP_UI) {
        setContainer = uiLayer.get();
    }
    auto& objects = objectsFor(mapType);

    if (!tileOnly) {
        const int index = gameLayer - 1;
        // The lookup creates an empty entry for a new layer, which is filled right below.
        auto& layerSprite = objects[index];
        if (!layerSprite) {
            layerSprite = Sprite::create();
            layerSprite->setName(std::to_string(index));
            // Outside sprite mode the new sprite just waits in the map until buildSpriteSurface
            // attaches it.
            if (_spriteMode) insertLayerSprite(mapType, layerSprite, index);
        }
        if (!entity.get_particle()) {
            if (!entity.imageWrapper) {
                entity.imageWrapper = components::SimpleSprite::create();
                // The image is put in when the wrapper is made; a wrapper kept from an earlier
                // insertion is added to the layer sprite as it is.
                if (auto image = entity.get_image()) entity.imageWrapper->addChild(image);
            }
            layerSprite->addChild(entity.imageWrapper);
        }
    }

    // A negative index marks a class whose geometry is not set up yet, so this is done before the
    // tile is placed.
    if (entityClass && entityClass->rectangleIndex < 0) entityClass->updateGeometry();
    if (entity.tile) {
        getRenderLayer(*setContainer, gameLayer)->addTile(entity.tile);
    } else {
        QLOG("Error: entity has no tile to draw: ", entity.toString());
    }
    // UI entities stay out of the hash. Key 0 cannot clash with a game layer, as those start at 1.
    if (mapType != game::ILevel::MAP_UI) {
        sceneGraph.insert(entity, mapType == game::ILevel::MAP_BG ? 0 : gameLayer);
    }
    entity.preRender();
}

void TileRenderSurface::remove(core::IEntity& entity, int mapType, bool tileOnly)
{
    if (!_live) {
        QLOG("Error: render surface is cleaned up, cannot remove ", entity.toString());
        return;
    }
    const int gameLayer = gameLayerOf(entity);
    if (!tileOnly && entity.imageWrapper) {
        auto& objects = objectsFor(mapType);
        auto layerSprite = objects.find(gameLayer - 1);
        auto& wrapper = entity.imageWrapper;
        // The wrapper may sit under another parent or none, so it is detached only from the layer
        // sprite it is really in.
        if (layerSprite != objects.end() && wrapper->parent() == layerSprite->second.get()) {
            layerSprite->second->removeChild(wrapper);
        }
        if (_spriteMode) {
            if (auto image = entity.get_image(); image && image->parent() == wrapper.get()) wrapper->removeChild(image);
            wrapper.reset();
        }
        // Outside sprite mode the wrapper stays with the entity for its next insertion; taken off its layer
        // sprite, it no longer shows in the editor once the entity is gone.
    }
    if (!tileOnly && !_spriteMode && mapType == game::ILevel::MAP_BG) _bgDirty = true;
    if (entity.tile) {
        if (auto* parent = entity.tile->parent()) parent->removeTile(entity.tile);
    }
    if (mapType != game::ILevel::MAP_UI) {
        sceneGraph.remove(entity, mapType == game::ILevel::MAP_BG ? 0 : gameLayer);
    }
}

// The mode is stored before resetPos, which reads it. Clearing bgCanvas in both directions also
// makes renderRepeatingBG draw again on return, since its shortcut needs a drawing that is not
// empty.
bool TileRenderSurface::set_spriteMode(bool value)
{
    if (value == _spriteMode) return value;
    _spriteMode = value;
    resetPos();
    bgCanvas->graphics()->clear();
    if (value) {
        if (contains(tilemap.get()) && tilemap->parent() == this) removeChild(tilemap);
        graphics()->clear();
        buildSpriteSurface();
    } else {
        cleanSpriteSurface();
        // With a repeating background the textures on bgCanvas stand in for these tiles, and
        // showing both would draw the background twice.
        bgLayer->setVisible(!repeatBG);
        addChild(tilemap);
    }
    return value;
}

// The layer sprites live in the object maps and are only hung into fresh parents here, so entities
// inserted while the tilemap was showing appear as well.
void TileRenderSurface::buildSpriteSurface()
{
    spriteSurface = Sprite::create();
    spriteLayers = {Sprite::create(), Sprite::create(), Sprite::create()};
    for (auto& layer : spriteLayers) spriteSurface->addChild(layer);
    // The maps are ordered by key, so each sprite layer gets its layer sprites in ascending order.
    for (auto& [index, sprite] : bgObjects) spriteLayers[0]->addChild(sprite);
    for (auto& [index, sprite] : fgObjects) spriteLayers[1]->addChild(sprite);
    for (auto& [index, sprite] : uiObjects) spriteLayers[2]->addChild(sprite);
    addChild(spriteSurface);
}

// Drops the surface but not the layer sprites, which the object maps still hold for the next
// build.
void TileRenderSurface::cleanSpriteSurface()
{
    if (spriteSurface && spriteSurface->parent() == this) removeChild(spriteSurface);
    spriteSurface.reset();
}

void TileRenderSurface::setMaskEnabled(bool enabled)
{
    // Taking the old mask off first keeps repeated calls from piling up shapes. The new one has
    // the view size of this moment.
    if (bgMask && bgMask->parent() == this) removeChild(bgMask);
    if (enabled) {
        bgMask = platform::display::Shape::create();
        bgMask->graphics()->beginFill(0xFF0000, 1);
        bgMask->graphics()->drawRect(0, 0, viewRect.width, viewRect.height);
        bgMask->graphics()->endFill();
        addChild(bgMask);
        setMask(bgMask);
    } else {
        setMask(nullptr);
    }
}

// Goes further than setting _bgDirty: without the textures the next repeating render calls
// buildRepeatLayers, which measures the layers again. The flag alone repaints the existing
// textures at their old sizes.
void TileRenderSurface::bgDirty()
{
    _bgDirty = true;
    bgRepeatLayers.reset();
}

void TileRenderSurface::cleanup()
{
    QLOG("clean TileRenderSurface");
    if (!_live) return;
    // Set before anything is released, so insert and remove turn back from here on and a second
    // cleanup stops at the check above.
    _live = false;
    // Removals are refused from now on: no mark may outlive its entity.
    sceneGraph.forgetMoved();
    fgObjects.clear();
    bgObjects.clear();
    uiObjects.clear();
    bgRepeatLayers.reset();
    if (_spriteMode) {
        cleanSpriteSurface();
    } else if (tilemap->parent() == this) {
        removeChild(tilemap);
    }
}

void TileRenderSurface::render()
{
    auto* level = currentLevel();
    if (!level) {
        QLOG("Error: render surface has no current level to render");
        return;
    }
    // The frame's end: entities moved during it are re-filed in the spatial hash once.
    sceneGraph.updateMoved();
    const auto offset = levelOffset();
    // Outside sprite mode the surface already stands at the offset: with offset 30 and scroll -100
    // the layer goes to -130 and ends up at -100.
    fgLayer->setX(scroll.x - offset.x);
    fgLayer->setY(scroll.y - offset.y);
    if (!_spriteMode) {
        if (repeatBG) {
            renderRepeatingBG();
        } else {
            // Spreads the containers between the parallax percentage and the foreground's 100:
            // parallax 40 with three filled containers gives a step of 20 and speeds of 40, 60 and
            // 80 percent. An empty container is counted in the step but does not advance p.
            double p = parallax;
            const int containers = bgLayer->numTiles();
            const double step = containers > 0 ? (100.0 - parallax) / containers : 0.0;
            for (const auto& child : bgLayer->tiles()) {
                auto* container = child->asContainer();
                if (!container || container->numTiles() == 0) continue;
                container->setX(p / 100 * (scroll.x - offset.x));
                container->setY(p / 100 * (scroll.y - offset.y));
                p += step;
            }
        }
    }
    for (const auto& [key, entity] : level->get_uiEntities()) {
        if (entity) entity->preRender();
    }
}

// Leaves the top-left corner in destPoint, which the next call overwrites, so callers use it
// straight away. The entity must have an image; both callers test for it first.
void TileRenderSurface::placeInTexture(core::IEntity& entity)
{
    auto image = entity.get_image();
    auto origin = entity.get_origin();
    auto* entityClass = entity.get_entityClass();
    if (image->scaleX() == 1 && image->scaleY() == 1) {
        // Each part is truncated on its own: origin 100.6 and centre 16.9 give 100 - 16 = 84, not
        // 83.
        destPoint.x = NumberFormat::toInt(origin.x) - NumberFormat::toInt(image->boundCenter.x);
        destPoint.y = NumberFormat::toInt(origin.y) - NumberFormat::toInt(image->boundCenter.y);
        return;
    }
    const double g = app::Grid::get_size();
    // A scaled image is placed from its grid cell instead of its origin. With g = 16, column 3 and
    // an image 32 wide, the centre is 56 and the corner 40; for a class two columns wide, 8 more
    // gives 48, the left edge of column 3.
    const int centreX = NumberFormat::toInt(entity.gridPos.x * g + g / 2);
    const int centreY = NumberFormat::toInt(entity.gridPos.y * g + g / 2);
    destPoint.x = NumberFormat::toInt(centreX - image->width() / 2);
    destPoint.y = NumberFormat::toInt(centreY - image->height() / 2);
    const int cols = entityClass ? entityClass->get_cols() : 1;
    const int rows = entityClass ? entityClass->get_rows() : 1;
    if (cols > 1) destPoint.x += NumberFormat::toInt((cols - 1) / 2.0 * g);
    if (rows > 1) destPoint.y += NumberFormat::toInt((rows - 1) / 2.0 * g);
}

void TileRenderSurface::buildRepeatLayers()
{
    QLOG("*** BUILD REPEAT LAYERS ***");
    bgLayer->setVisible(false);
    // Made before the level check because the caller dereferences it right after this call.
    bgRepeatLayers.emplace();
    bgRepeatLayerKeys.clear();
    auto* level = currentLevel();
    if (!level) return;
    std::map<int, platform::geom::Rectangle> extents;
    for (const auto& [key, entity] : level->get_bgEntities()) {
        if (!entity || !entity->get_image()) continue;
        const int index = gameLayerOf(*entity) - 1;
        auto found = extents.find(index);
        // Every extent starts at the view size, so a texture is not smaller than the view unless
        // the size cap applies. With a view 800 wide, an object at 900 that is 64 wide stretches
        // its layer to 964.
        if (found == extents.end()) found = extents.emplace(index, viewRect).first;
        auto& extent = found->second;
        placeInTexture(*entity);
        auto image = entity->get_image();
        const auto& frame = entity->get_entityClass()->imageRect;
        const bool unscaled = image->scaleX() == 1 && image->scaleY() == 1;
        const double w = unscaled ? frame.width : frame.width * image->scaleX();
        const double h = unscaled ? frame.height : frame.height * image->scaleY();
        extent.width = std::max(destPoint.x + w, extent.width);
        extent.height = std::max(destPoint.y + h, extent.height);
    }
    for (const auto& [index, extent] : extents) {
        const int width = NumberFormat::toInt(std::min(extent.width, double(MAX_TEXTURE_SIZE)));
        const int height = NumberFormat::toInt(std::min(extent.height, double(MAX_TEXTURE_SIZE)));
        (*bgRepeatLayers)[index] = platform::display::BitmapData::create(width, height, true, clearPixel);
        bgRepeatLayerKeys.push_back(index);
    }
    std::sort(bgRepeatLayerKeys.begin(), bgRepeatLayerKeys.end());
}

// Works in two stages: the textures are repainted when _bgDirty is set, then the fills are worked
// out on every call and drawn again when they differ from the last ones.
void TileRenderSurface::renderRepeatingBG()
{
    auto* level = currentLevel();
    if (!level) return;
    if (_bgDirty) {
        QLOG("----------------------------------");
        QLOG("|    RE-RENDERING BG TEXTURES    |");
        QLOG("----------------------------------");
        if (!bgRepeatLayers) buildRepeatLayers();
        // Each re-render starts from clear textures: removed objects vanish and alpha does not build up.
        for (auto& [index, texture] : *bgRepeatLayers) texture->fillRect(texture->rect(), clearPixel);
        for (const auto& [key, entity] : level->get_bgEntities()) {
            if (!entity) continue;
            const int gameLayer = gameLayerOf(*entity);
            auto found = bgRepeatLayers->find(gameLayer - 1);
            // Textures exist for layers that had an entity with an image when they were built; an
            // entity on another layer is logged and left out.
            if (found == bgRepeatLayers->end()) {
                QLOG("ERROR - invalid parallax layer:", gameLayer);
                continue;
            }
            auto image = entity->get_image();
            if (!image || !image->bitmapData()) continue;
            auto& texture = *found->second;
            placeInTexture(*entity);
            if (image->scaleX() == 1 && image->scaleY() == 1) {
                // The last argument blends by alpha, so overlapping objects do not punch
                // transparent holes into each other.
                texture.copyPixels(*image->bitmapData(), entity->get_entityClass()->imageRect, destPoint, nullptr,
                                   nullptr, true);
            } else {
                auto matrix = _matrixPool.getObject();
                matrix->identity();
                // Scaling comes before the translation, so destPoint stays in texture pixels: the
                // other way round, x = 48 at scale 2 would land at 96.
                matrix->scale(image->scaleX(), image->scaleY());
                matrix->translate(destPoint.x, destPoint.y);
                texture.draw(*image->bitmapData(), matrix.get());
                _matrixPool.releaseObject(std::move(matrix));
            }
        }
        _bgDirty = false;
    }

    auto* g = bgCanvas->graphics();
    std::vector<std::pair<std::shared_ptr<platform::display::BitmapData>, platform::geom::Point>> fills;
    if (bgRepeatLayers) {
        const int keys = int(bgRepeatLayerKeys.size());
        double p = parallax;
        // The same spread as for the tile containers, applied to bgScroll: parallax 40, three keys
        // and a scroll of -200 give shifts of -80, -120 and -160.
        const double step = keys > 0 ? (100.0 - parallax) / keys : 0.0;
        double tx = parallax / 100.0 * bgScroll.x;
        double ty = parallax / 100.0 * bgScroll.y;
        for (int key : bgRepeatLayerKeys) {
            fills.push_back({(*bgRepeatLayers)[key], platform::geom::Point(tx, ty)});
            p += step;
            tx = p / 100 * bgScroll.x;
            ty = p / 100 * bgScroll.y;
        }
    }
    // A re-rendered texture changes the drawing through its fill by itself; the same fills over the same view
    // leave the drawing (and its raster) as it is.
    const platform::geom::Point view(viewRect.width, viewRect.height);
    // The textures are compared by pointer, so fresh ones from buildRepeatLayers force a new
    // drawing.
    if (!g->isEmpty() && fills == _fillsDrawn && view == _fillsView) return;
    g->clear();
    // Emptied together with the drawing, so the early return below does not leave a record of
    // fills that are no longer there.
    _fillsDrawn.clear();
    if (!bgRepeatLayers) return;
    auto matrix = _matrixPool.getObject();
    for (const auto& [texture, shift] : fills) {
        matrix->identity();
        matrix->translate(shift.x, shift.y);
        // The fill copies the matrix, so each keeps the translation it began with.
        g->beginBitmapFill(texture, matrix.get(), true, false);
        // The rectangle stays on the view while the fill repeats, so a shifted texture wraps round
        // and leaves no gap at the edges.
        g->drawRect(0, 0, viewRect.width, viewRect.height);
        g->endFill();
    }
    _matrixPool.releaseObject(std::move(matrix));
    // Moved only after the loop above has read the list; it becomes the record the next call
    // compares against.
    _fillsDrawn = std::move(fills);
    _fillsView = view;
}

} // namespace render
