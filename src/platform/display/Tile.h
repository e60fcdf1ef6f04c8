#pragma once
// One rectangle of a tile set drawn inside a tile map, with its own transform, alpha, visibility, blend mode
// and optional colour transform. Held by its container through std::shared_ptr; the parent link is a raw
// pointer the container clears on removal.

#include "platform/display/BlendMode.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"

#include <memory>
#include <optional>

namespace platform::display {

class TileContainer;
class Tilemap;
class Tileset;

class Tile {
public:
    explicit Tile(int id = 0, double x = 0, double y = 0, double scaleX = 1, double scaleY = 1, double rotation = 0);
    static std::shared_ptr<Tile> create(int id = 0, double x = 0, double y = 0, double scaleX = 1, double scaleY = 1,
                                        double rotation = 0)
    {
        return std::make_shared<Tile>(id, x, y, scaleX, scaleY, rotation);
    }
    Tile(const Tile&) = delete;
    Tile& operator=(const Tile&) = delete;
    virtual ~Tile();

    // Index of the tile set rectangle drawn; an id the tile set does not have draws nothing.
    int id() const { return _id; }
    void setId(int id);
    // The tile's own tile set; null uses its container's, and so up to the tile map's.
    const std::shared_ptr<Tileset>& tileset() const { return _tileset; }
    void setTileset(std::shared_ptr<Tileset> tileset);

    // Position in the parent's coordinates (pixels).
    double x() const { return _x; }
    void setX(double value);
    double y() const { return _y; }
    void setY(double value);
    // The id and the position at once, with one redraw notice for the three (a relabelled glyph).
    void place(int id, double x, double y);
    // The pivot in the tile's own pixels: it lands on (x, y) and scaling and rotation turn about it.
    double originX() const { return _originX; }
    void setOriginX(double value);
    double originY() const { return _originY; }
    void setOriginY(double value);
    // Negative scales mirror.
    double scaleX() const { return _scaleX; }
    void setScaleX(double value);
    double scaleY() const { return _scaleY; }
    void setScaleY(double value);
    // Degrees, clockwise on screen.
    double rotation() const { return _rotation; }
    void setRotation(double degrees);
    // 0..1, multiplied with the containers' and the map's.
    double alpha() const { return _alpha; }
    void setAlpha(double value);
    // A hidden tile (or container, with its tiles) is not drawn.
    bool visible() const { return _visible; }
    void setVisible(bool value);
    // NORMAL unless set; a tile whose mode was never set takes its container's.
    BlendMode blendMode() const { return _blendMode.value_or(BlendMode::NORMAL); }
    const std::optional<BlendMode>& ownBlendMode() const { return _blendMode; }
    void setBlendMode(BlendMode mode);
    // None until one is set. Multipliers are not clamped.
    const std::optional<geom::ColorTransform>& colorTransform() const { return _colorTransform; }
    void setColorTransform(const std::optional<geom::ColorTransform>& transform);

    // The container holding this tile (a tile map's own top-level container for tiles added to the map).
    TileContainer* parent() const { return _parent; }
    // The tile map this tile is drawn in, or null.
    Tilemap* tilemap() const;

    // Tile pixels -> parent coordinates: translate(x, y) . rotate(rotation) . scale(scaleX, scaleY) .
    // translate(-originX, -originY).
    const geom::Matrix& matrix() const;

    virtual TileContainer* asContainer() { return nullptr; }
    const TileContainer* asContainer() const { return const_cast<Tile*>(this)->asContainer(); }

protected:
    // Marks the tile map this tile is in for redrawing.
    void changed();

private:
    friend class TileContainer;

    void transformChanged()
    {
        _matrixDirty = true;
        changed();
    }

    int _id = 0;
    std::shared_ptr<Tileset> _tileset;
    double _x = 0;
    double _y = 0;
    double _originX = 0;
    double _originY = 0;
    double _scaleX = 1;
    double _scaleY = 1;
    double _rotation = 0;
    double _alpha = 1;
    bool _visible = true;
    std::optional<BlendMode> _blendMode;
    std::optional<geom::ColorTransform> _colorTransform;
    TileContainer* _parent = nullptr;
    mutable geom::Matrix _matrix;
    mutable bool _matrixDirty = true;
};

using TilePtr = std::shared_ptr<Tile>;

} // namespace platform::display
