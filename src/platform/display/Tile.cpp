/*
 * Holds a tile's drawing properties and builds, when asked, the matrix that takes its pixels into
 * the parent. A setter given the value already held does nothing; otherwise it stores the value
 * and ends in changed(), which climbs to the root container and invalidates the map linked there.
 * Setters that affect geometry also mark the cached matrix stale, so several in a row cost one
 * rebuild at the next matrix() call.
 */
#include "platform/display/Tile.h"

#include "platform/display/TileContainer.h"
#include "platform/display/Tilemap.h"

#include <cmath>
#include <numbers>

namespace platform::display {

Tile::Tile(int id, double x, double y, double scaleX, double scaleY, double rotation)
    : _id(id), _x(x), _y(y), _scaleX(scaleX), _scaleY(scaleY), _rotation(rotation)
{
}

Tile::~Tile() = default;

Tilemap* Tile::tilemap() const
{
    // Only a container can carry the map link, so a lone plain tile, or a tree whose root no map
    // owns, gives null and changed() does nothing.
    const Tile* top = this;
    while (top->_parent) top = top->_parent;
    const TileContainer* root = top->asContainer();
    return root ? root->_tilemap : nullptr;
}

void Tile::changed()
{
    if (Tilemap* map = tilemap()) map->invalidate();
}

void Tile::setId(int id)
{
    if (id == _id) return;
    _id = id;
    changed();
}

void Tile::setTileset(std::shared_ptr<Tileset> tileset)
{
    if (tileset == _tileset) return;
    _tileset = std::move(tileset);
    changed();
}

void Tile::setX(double value)
{
    if (value == _x) return;
    _x = value;
    transformChanged();
}

void Tile::setY(double value)
{
    if (value == _y) return;
    _y = value;
    transformChanged();
}

void Tile::place(int id, double x, double y)
{
    // The matrix does not depend on the id, so a change of id alone keeps the cached one.
    const bool moved = x != _x || y != _y;
    if (!moved && id == _id) return;
    _id = id;
    _x = x;
    _y = y;
    if (moved) _matrixDirty = true;
    changed();
}

void Tile::setOriginX(double value)
{
    if (value == _originX) return;
    _originX = value;
    transformChanged();
}

void Tile::setOriginY(double value)
{
    if (value == _originY) return;
    _originY = value;
    transformChanged();
}

void Tile::setScaleX(double value)
{
    if (value == _scaleX) return;
    _scaleX = value;
    transformChanged();
}

void Tile::setScaleY(double value)
{
    if (value == _scaleY) return;
    _scaleY = value;
    transformChanged();
}

void Tile::setRotation(double degrees)
{
    if (degrees == _rotation) return;
    _rotation = degrees;
    transformChanged();
}

void Tile::setAlpha(double value)
{
    if (value == _alpha) return;
    _alpha = value;
    changed();
}

void Tile::setVisible(bool value)
{
    if (value == _visible) return;
    _visible = value;
    changed();
}

void Tile::setBlendMode(BlendMode mode)
{
    // Compares with the optional itself: setting NORMAL on a tile with no mode is still a change,
    // because it stops inheriting its container's.
    if (_blendMode == mode) return;
    _blendMode = mode;
    changed();
}

void Tile::setColorTransform(const std::optional<geom::ColorTransform>& transform)
{
    if (transform == _colorTransform) return;
    _colorTransform = transform;
    changed();
}

const geom::Matrix& Tile::matrix() const
{
    if (_matrixDirty) {
        // translate(x, y) . rotate . scale . translate(-origin), multiplied out.
        double cs = 1, sn = 0;
        if (_rotation != 0) {
            double r = _rotation * std::numbers::pi / 180;
            cs = std::cos(r);
            sn = std::sin(r);
        }
        double a = cs * _scaleX, b = sn * _scaleX, c = -sn * _scaleY, d = cs * _scaleY;
        // The translation puts the origin on (x, y). With rotation 90, scale 2, origin (3, 0) and
        // position (10, 10), a = 0, b = 2, c = -2, d = 0, giving translation (10, 4); pixel (3, 0)
        // then lands on (10, 6 + 4).
        _matrix = geom::Matrix(a, b, c, d, _x - (a * _originX + c * _originY), _y - (b * _originX + d * _originY));
        _matrixDirty = false;
    }
    return _matrix;
}

} // namespace platform::display
