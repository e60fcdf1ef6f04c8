#pragma once
// The debug view of a space: the outline and fill of every shape, drawn into the graphics of its own display
// object, which the owner places over the world. draw() collects what the space shows now; flush() paints it.
// Colours tell static, kinematic, sleeping, sensor and dynamic shapes apart.

#include "platform/physics/DebugPrimitive.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::display {
class Shape;
}

namespace platform::physics {

class Space;

class ShapeDebug {
public:
    // `width` x `height` is the area the view covers (pixels); `bgColour` (0xAARRGGBB) is the colour it is
    // seen against, which decides the outline colour. The view paints no background.
    static std::shared_ptr<ShapeDebug> create(int width, int height, std::uint32_t bgColour = 0xFFFFFFFF);

    int width() const { return _width; }
    int height() const { return _height; }
    std::uint32_t bgColour() const { return _bgColour; }
    // Line width in pixels.
    double thickness() const { return _thickness; }
    void setThickness(double thickness);
    bool drawBodies() const { return _drawBodies; }
    void setDrawBodies(bool on) { _drawBodies = on; }

    const std::shared_ptr<display::Shape>& display() const { return _display; }
    const std::vector<DebugPrimitive>& primitives() const { return _primitives; }

    // Forgets what was drawn and empties the display.
    void clear();
    // Adds the shapes of every body in the space.
    void draw(const Space& space);
    // Paints what was collected since the last clear into the display.
    void flush();

private:
    ShapeDebug(int width, int height, std::uint32_t bgColour);
    friend struct ShapeDebugDraw;

    int _width;
    int _height;
    std::uint32_t _bgColour;
    double _thickness = 1.0;
    bool _drawBodies = true;
    std::size_t _flushed = 0;
    std::shared_ptr<display::Shape> _display;
    std::vector<DebugPrimitive> _primitives;
};

} // namespace platform::physics
