/*
 * Draws a ring sector as a filled outline and answers the pointer by redrawing it in another
 * colour. The background shape and the icon holder are siblings, so turning the background leaves
 * the icon upright; setIcon works out where the middle of the turned sector lies. For that reason
 * the rotation has to be set before the icon: set_rotation does not move an icon already placed.
 */
#include "components/ArcButton.h"

#include "components/Label.h"
#include "components/Style.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"

#include <cmath>

namespace components {

using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

std::shared_ptr<ArcButton> ArcButton::create(double arc, double outerRadius, double iconRadius, double innerRadius)
{
    // The constructor stores values only; _bg and _iconHolder are null until init has run, and
    // drawArc, setIcon and the rotation accessors use them unchecked.
    auto button = std::make_shared<ArcButton>(arc, outerRadius, iconRadius, innerRadius);
    button->init();
    return button;
}

ArcButton::ArcButton(double arc, double outerRadius, double iconRadius, double innerRadius)
    : _arc(arc), _borderColor(Style::BACKGROUND), _color(Style::BUTTON_FACE), _highlightColor(Style::BUTTON_HL),
      _iconRadius(iconRadius), _innerRadius(innerRadius), _outerRadius(outerRadius)
{
}

void ArcButton::init()
{
    _bg = platform::display::Shape::create();
    addChild(_bg);
    _iconHolder = platform::display::Sprite::create();
    addChild(_iconHolder);
    drawArc(_color);
    addEventListener(MouseEvent::MOUSE_OVER, Listener::method(this, &ArcButton::onMouseOver));
    addEventListener(MouseEvent::MOUSE_OUT, Listener::method(this, &ArcButton::onMouseOut));
    addEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &ArcButton::onMouseGoUp));
}

void ArcButton::drawArc(uint32_t color)
{
    auto* g = _bg->graphics();
    g->clear();
    g->lineStyle(2, _borderColor, 1);
    g->beginFill(color, 1);
    g->moveTo(_innerRadius, 0);
    // The outline runs out along angle 0, forward on the outer edge, in at _arc and back on the
    // inner edge. With an arc of 0.12 the outer points lie at 0, 0.05 and 0.1, then exactly at
    // 0.12; the inner ones at 0.12, 0.07 and 0.02, then at 0.
    g->lineTo(_outerRadius, 0);
    // A fixed step of 0.05 radians whatever the radius; counted in whole steps so the sum does not drift.
    for (int k = 0; k * 0.05 < _arc; ++k) {
        const double a = k * 0.05;
        g->lineTo(std::cos(a) * _outerRadius, std::sin(a) * _outerRadius);
    }
    g->lineTo(std::cos(_arc) * _outerRadius, std::sin(_arc) * _outerRadius);
    g->lineTo(std::cos(_arc) * _innerRadius, std::sin(_arc) * _innerRadius);
    for (int k = 0; _arc - k * 0.05 > 0; ++k) {
        const double a = _arc - k * 0.05;
        g->lineTo(std::cos(a) * _innerRadius, std::sin(a) * _innerRadius);
    }
    g->lineTo(_innerRadius, 0);
    g->endFill();
}

void ArcButton::setIcon(const Icon& icon)
{
    // An empty variant leaves the present icon in place.
    if (std::holds_alternative<std::monostate>(icon)) return;
    _iconHolder->removeChildren();
    if (auto* maker = std::get_if<std::function<platform::display::DisplayObjectPtr()>>(&icon)) {
        // An empty maker or a null object leaves _icon as it was, and it is added again below; a
        // maker that returns null leaves the holder empty.
        if (*maker) _icon = (*maker)();
    } else if (auto* object = std::get_if<platform::display::DisplayObjectPtr>(&icon)) {
        if (*object) _icon = *object;
    } else if (auto* text = std::get_if<std::string>(&icon)) {
        auto label = Label::create(nullptr, 0, 0, *text);
        label->set_autoSize(true);
        label->draw();
        _icon = label;
    }
    if (!_icon) return;
    const double t = _bg->rotation() * M_PI / 180;
    const double w =
        dynamic_cast<Component*>(_icon.get()) ? static_cast<Component*>(_icon.get())->get_width() : _icon->width();
    const double h =
        dynamic_cast<Component*>(_icon.get()) ? static_cast<Component*>(_icon.get())->get_height() : _icon->height();
    // Centres the icon on the holder's origin, rounded to whole pixels: a width of 15 gives -7.
    _icon->setX(std::floor(-w / 2 + 0.5));
    _icon->setY(std::floor(-h / 2 + 0.5));
    _iconHolder->addChild(_icon);
    // The middle of the sector is the background's rotation plus half the arc. A quarter ring
    // turned by 90 degrees with an icon radius of 100 puts the holder at 135 degrees, (-71, 71).
    _iconHolder->setX(std::floor(std::cos(t + _arc / 2) * _iconRadius + 0.5));
    _iconHolder->setY(std::floor(std::sin(t + _arc / 2) * _iconRadius + 0.5));
}

void ArcButton::onMouseOver(MouseEvent&)
{
    drawArc(_highlightColor);
}

void ArcButton::onMouseOut(MouseEvent&)
{
    drawArc(_color);
}

void ArcButton::onMouseGoUp(MouseEvent& event)
{
    Event select(Event::SELECT);
    dispatchEvent(select);
    // Later listeners and the parents do not get this mouse event; they can listen for the select
    // event instead.
    event.stopImmediatePropagation();
}

uint32_t ArcButton::set_color(uint32_t value)
{
    _color = value;
    drawArc(_color);
    return value;
}

uint32_t ArcButton::set_borderColor(uint32_t value)
{
    _borderColor = value;
    drawArc(_color);
    return value;
}

double ArcButton::set_rotation(double value)
{
    _bg->setRotation(value);
    return value;
}

} // namespace components
