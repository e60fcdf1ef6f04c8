/*
 * Builds a clipped container from two layers, a tile background and a content sprite above it. The
 * constructor only records size, slices and the render flag; addChildren makes the layers, and
 * draw fits the background and the clip to the current size. Since addChild redirects to the
 * content, the panel's own layers go in through Component::addChild.
 */
#include "components/Panel.h"

#include "components/Style.h"

namespace components {

std::shared_ptr<Panel> Panel::create(platform::display::DisplayObjectContainer* parent, double x, double y, int width,
                                     int height, NineSlicePtr slices, bool render)
{
    return Component::make<Panel>(parent, x, y, width, height, std::move(slices), render);
}

Panel::Panel(int width, int height, NineSlicePtr slices, bool renderArg)
{
    render = renderArg;
    initialSize = platform::geom::Point(width, height);
    // Slices already set win, then the argument, then the medium set from the theme.
    if (!nineSlices) nineSlices = slices ? slices : Style::medSlices;
}

void Panel::init()
{
    Component::init();
    setSize(initialSize.x, initialSize.y);
}

void Panel::addChildren()
{
    content = platform::display::Sprite::create();
    _background = platform::display::Sprite::create();
    // Without rendering no background is built, and draw then only sets the clip.
    if (render) {
        if (!slicedRect && nineSlices) slicedRect = std::make_shared<SlicedRect>(nineSlices);
        // Onto the panel itself, under the content (not through the override, which fills the content).
        if (slicedRect) Component::addChild(slicedRect->tilemap);
    }
    Component::addChild(content);
}

platform::display::DisplayObjectPtr Panel::addChild(platform::display::DisplayObjectPtr child)
{
    // Before addChildren has made the content (a background added during construction) it goes to the panel.
    if (!content) return Component::addChild(std::move(child));
    // The child's parent is therefore the content sprite, not the panel.
    return content->addChild(std::move(child));
}

platform::display::DisplayObjectPtr Panel::addRawChild(platform::display::DisplayObjectPtr child)
{
    return Component::addChild(std::move(child));
}

void Panel::draw()
{
    Component::draw();
    if (render && slicedRect) slicedRect->resize(_width, _height);
    // Set again at each draw so the clip follows a changed size; children reaching past it are cut
    // off.
    setScrollRect(platform::geom::Rectangle(0, 0, _width, _height));
}

int Panel::set_color(int value)
{
    _color = value;
    queueDraw();
    return value;
}

int Panel::set_gridSize(int value)
{
    _gridSize = value;
    queueDraw();
    return value;
}

bool Panel::set_showGrid(bool value)
{
    _showGrid = value;
    queueDraw();
    return value;
}

int Panel::set_gridColor(int value)
{
    _gridColor = value;
    queueDraw();
    return value;
}

} // namespace components
