#pragma once
// A leaf that shows vector graphics only: not a container and never a pointer target; it makes its
// interactive ancestor hittable where it is drawn.

#include "platform/display/DisplayObject.h"

#include <memory>

namespace platform::display {

class Graphics;

class Shape : public DisplayObject {
public:
    Shape();
    ~Shape() override;
    static std::shared_ptr<Shape> create() { return std::make_shared<Shape>(); }

    Graphics* graphics() const { return _graphics.get(); }

    std::optional<geom::Rectangle> contentBounds() const override;
    bool hitTestContent(double localX, double localY) const override;
    void renderContent(Renderer& renderer, const RenderState& state) override;

private:
    std::shared_ptr<Graphics> _graphics;
};

using ShapePtr = std::shared_ptr<Shape>;

} // namespace platform::display
