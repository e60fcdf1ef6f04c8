/*
 * Hands bounds, hit tests and drawing on to one Graphics object, skipping it while it is empty,
 * and turns its change callbacks into invalidate calls.
 */
#include "platform/display/Shape.h"

#include "platform/display/Graphics.h"
#include "platform/display/Renderer.h"

namespace platform::display {

Shape::Shape() : _graphics(std::make_shared<Graphics>())
{
    _graphics->setChangeCallback([this] { invalidate(); });
}

Shape::~Shape() = default;

std::optional<geom::Rectangle> Shape::contentBounds() const
{
    // Nothing drawn gives no bounds at all, which callers can tell from a zero-sized rectangle.
    if (_graphics->isEmpty()) return std::nullopt;
    return _graphics->bounds();
}

bool Shape::hitTestContent(double localX, double localY) const
{
    return !_graphics->isEmpty() && _graphics->hitTest(localX, localY);
}

void Shape::renderContent(Renderer& renderer, const RenderState& state)
{
    if (!_graphics->isEmpty()) renderer.drawGraphics(*_graphics, state);
}

} // namespace platform::display
