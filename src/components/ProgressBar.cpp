/*
 * Paints two rectangles in draw and shows progress by scaling the upper one in update. Size
 * changes need a draw, while value and maximum changes call update directly, so the sprites from
 * addChildren must exist before either setter is used.
 */
#include "components/ProgressBar.h"

#include "components/Style.h"
#include "platform/display/Graphics.h"

#include <algorithm>
#include <cmath>

namespace components {

std::shared_ptr<ProgressBar> ProgressBar::create(platform::display::DisplayObjectContainer* parent, double x, double y)
{
    return Component::make<ProgressBar>(parent, x, y);
}

ProgressBar::ProgressBar()
{
    _max = 1;
    _value = 0;
}

void ProgressBar::init()
{
    Component::init();
    setSize(100, 10);
}

void ProgressBar::addChildren()
{
    _back = platform::display::Sprite::create();
    addChild(_back);
    _bar = platform::display::Sprite::create();
    _bar->setX(1);
    _bar->setY(1);
    addChild(_bar);
}

void ProgressBar::draw()
{
    Component::draw();
    auto& back = *_back->graphics();
    back.clear();
    back.beginFill(Style::BACKGROUND, 1);
    back.drawRect(0, 0, _width, _height);
    back.endFill();
    auto& bar = *_bar->graphics();
    bar.clear();
    bar.beginFill(Style::PROGRESS_BAR, 1);
    // Two pixels less each way leaves a border of one: at 100 by 10 the bar is 98 by 8 at full
    // scale.
    bar.drawRect(0, 0, _width - 2, _height - 2);
    bar.endFill();
    update();
}

void ProgressBar::update()
{
    // With a maximum of 0 the ratio is no number: show an empty bar rather than an undefined scale.
    double scale = _max != 0 ? _value / _max : 0;
    // Catches what the zero test does not, such as a NaN value or an infinite one.
    if (!std::isfinite(scale)) scale = 0;
    _bar->setScaleX(scale);
}

double ProgressBar::set_value(double value)
{
    _value = std::min(value, _max);
    update();
    return value;
}

double ProgressBar::set_maximum(double value)
{
    _max = value;
    // Lowering the maximum cuts the value for good: 8 of 10 with a new maximum of 4 becomes 4 of
    // 4, and raising the maximum again does not bring back 8.
    _value = std::min(_value, _max);
    update();
    return value;
}

} // namespace components
