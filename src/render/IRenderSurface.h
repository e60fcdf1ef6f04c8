#pragma once
// A level's way to its render surface, in the surface's slot order, with typed accessors for the fields that
// callers reach by name. The one implementation, TileRenderSurface, is also a display sprite: the level adds it
// to itself through a cast to platform::display::DisplayObject.

#include "math/Vector2D.h"

#include <memory>
#include <vector>

namespace core {
class IEntity;
}
namespace platform::display {
class Sprite;
}

namespace render {

class SceneGraph;

class IRenderSurface {
public:
    virtual ~IRenderSurface() = default;

    // Sprite mode (the editor's per-object sprites) on or off; returns the value.
    virtual bool set_spriteMode(bool value) = 0;
    // Always -1.
    virtual int getRectangleIndex(int a, int b, int c, int d) = 0;
    // Fits the view to the world's view size (or the design size in the ExpandView scale mode).
    virtual void resize() = 0;
    // Files the entity's tile in its set (a map index of game::ILevel) and game layer; unless `tileOnly`, also
    // its sprite-mode wrapper.
    virtual void insert(core::IEntity& entity, int mapType, bool tileOnly) = 0;
    virtual void remove(core::IEntity& entity, int mapType, bool tileOnly) = 0;
    // The per-frame placement: scroll, parallax or repeating backgrounds, UI pre-render.
    virtual void render() = 0;
    // Clips the surface to its view rectangle, or stops clipping.
    virtual void setMaskEnabled(bool enabled) = 0;
    // The background textures are to be rebuilt from scratch.
    virtual void bgDirty() = 0;
    virtual void cleanup() = 0;

    // The spatial hash of the level's background and foreground entities.
    virtual SceneGraph& get_sceneGraph() = 0;
    // The three sprite layers (background, foreground, UI) of sprite mode; empty until sprite mode was first on.
    virtual const std::vector<std::shared_ptr<platform::display::Sprite>>& get_spriteLayers() const = 0;
    // Camera offset of the foreground, pixels; the camera writes the negated view position.
    virtual math::Vector2D& get_scroll() = 0;
    // Offset the repeating fills are shifted from.
    virtual math::Vector2D& get_bgScroll() = 0;
    // Percent of the scroll the rearmost background layer follows.
    virtual int get_parallax() const = 0;
    virtual void set_parallax(int value) = 0;
    // Background layers shown as repeating textures instead of tiles.
    virtual bool get_repeatBG() const = 0;
    virtual void set_repeatBG(bool value) = 0;
};

} // namespace render
