/*
 * Flattens the tree of tiles into a list of draw items in painting order, and holds the map's
 * size, tile set and smoothing. The walk is depth first: each container passes its combined
 * matrix, alpha, colour transform, blend mode and tile set down to its children, and plain tiles
 * that can be drawn become items. On the way it registers the map with the tile sets it meets, so
 * that they can ask for redraws.
 */
#include "platform/display/Tilemap.h"

#include "platform/display/Renderer.h"

#include <algorithm>
#include <cmath>

namespace platform::display {

namespace {

int wholePixels(double value)
{
    // The negated test also turns NaN into 0, and the cap keeps the conversion within int.
    // Fractions are cut: 12.9 gives 12.
    if (!(value > 0)) return 0;
    return int(std::min(value, 1e9));
}

// What one flatten call shares across the whole tree.
struct FlattenContext {
    Tilemap* map;
    // Skips repeated registration within a run: tiles using sets A, A, B, A make three calls, not
    // four.
    const Tileset* lastNoted = nullptr;
};

// What a tile inherits from above. The pointers are borrowed and hold only during the walk.
struct FlattenState {
    geom::Matrix matrix;
    double alpha;
    const geom::ColorTransform* colorTransform;
    BlendMode blendMode;
    const Tileset* tileset;
};

void flattenContainer(const TileContainer& container, const FlattenState& parent, std::vector<TileDrawItem>& out,
                      FlattenContext& context)
{
    for (const auto& tile : container.tiles()) {
        // Skips a hidden container's whole subtree, so tile sets used only there are not
        // registered either.
        if (!tile->visible()) continue;
        FlattenState state;
        state.alpha = parent.alpha * tile->alpha();
        state.tileset = tile->tileset() ? tile->tileset().get() : parent.tileset;
        state.blendMode = tile->ownBlendMode().value_or(parent.blendMode);
        // The parent stands on the left, so the tile's own matrix is applied to its pixels first.
        state.matrix = parent.matrix * tile->matrix();
        state.colorTransform = parent.colorTransform;
        // Declared at loop level because state may point to it until the recursion or the push
        // below is done.
        geom::ColorTransform combined;
        if (tile->colorTransform()) {
            // The tile's own transform first, then its containers'.
            combined = *tile->colorTransform();
            if (parent.colorTransform) combined.concat(*parent.colorTransform);
            state.colorTransform = &combined;
        }
        // A container adds no item itself. It is entered even at alpha 0, so the tile sets below
        // it are still registered.
        if (const TileContainer* child = tile->asContainer()) {
            flattenContainer(*child, state, out, context);
            continue;
        }
        if (!state.tileset) continue;
        // Noted even when nothing is drawn yet: an added rectangle or a new bitmap may make the tile appear.
        if (state.tileset != context.lastNoted) {
            state.tileset->noteUser(*context.map);
            context.lastNoted = state.tileset;
        }
        // Alphas multiply down the tree, so 0.5 inside 0.5 arrives as 0.25. Zero, negative and NaN
        // results draw nothing.
        if (!(state.alpha > 0)) continue;
        const BitmapData* bitmap = state.tileset->bitmapData().get();
        const geom::Rectangle* rect = state.tileset->rectAt(tile->id());
        if (!bitmap || bitmap->isEmpty() || !rect || rect->isEmpty()) continue;
        // Built whole in place: value-initialising the item first and then assigning costs twice the writes.
        static const geom::ColorTransform IDENTITY;
        bool tinted = state.colorTransform != nullptr;
        out.push_back(TileDrawItem{state.tileset, bitmap, *rect, state.matrix, state.alpha, tinted,
                                   tinted ? *state.colorTransform : IDENTITY, state.blendMode});
    }
}

} // namespace

Tilemap::Tilemap(int width, int height, std::shared_ptr<Tileset> tileset, bool smoothing)
    : _mapWidth(std::max(0, width)), _mapHeight(std::max(0, height)), _tileset(std::move(tileset)),
      _smoothing(smoothing), _root(TileContainer::create())
{
    // This link is what lets a change in any tile below reach the map.
    _root->_tilemap = this;
}

Tilemap::~Tilemap()
{
    // If the root is still held elsewhere, later changes in it must not reach a destroyed map.
    _root->_tilemap = nullptr;
}

void Tilemap::setWidth(double value)
{
    int w = wholePixels(value);
    // Compared after the cut to whole pixels, so 100.7 on a map 100 wide changes nothing.
    if (w == _mapWidth) return;
    _mapWidth = w;
    invalidate();
}

void Tilemap::setHeight(double value)
{
    int h = wholePixels(value);
    if (h == _mapHeight) return;
    _mapHeight = h;
    invalidate();
}

void Tilemap::setTileset(std::shared_ptr<Tileset> tileset)
{
    if (tileset == _tileset) return;
    _tileset = std::move(tileset);
    invalidate();
}

void Tilemap::setSmoothing(bool on)
{
    if (on == _smoothing) return;
    _smoothing = on;
    invalidate();
}

void Tilemap::flatten(std::vector<TileDrawItem>& out, const geom::Matrix& toTarget, BlendMode inherited) const
{
    // The walk starts with the root's children, so the root's own transform, alpha and visibility
    // are not applied. Alpha starts at 1, which leaves the map's own alpha out of the items.
    FlattenState top{toTarget, 1.0, nullptr, inherited, _tileset.get()};
    // Registering with the tile sets is bookkeeping for redraws, not a change of the map.
    FlattenContext context{const_cast<Tilemap*>(this)};
    flattenContainer(*_root, top, out, context);
}

std::optional<geom::Rectangle> Tilemap::contentBounds() const
{
    // The bounds are the map's set size, wherever its tiles lie. A map of 100 x 0 still has
    // bounds; only one with both sides 0 has none.
    if (_mapWidth <= 0 && _mapHeight <= 0) return std::nullopt;
    return geom::Rectangle(0, 0, _mapWidth, _mapHeight);
}

bool Tilemap::hitTestContent(double localX, double localY) const
{
    // Tests the map's whole area, so gaps between tiles count as hits.
    return geom::Rectangle(0, 0, _mapWidth, _mapHeight).contains(localX, localY);
}

void Tilemap::renderContent(Renderer& renderer, const RenderState& state)
{
    renderer.drawTilemap(*this, state);
}

} // namespace platform::display
