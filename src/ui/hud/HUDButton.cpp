/*
 * Draws a button as one rounded rectangle behind its caption, with a width that follows the text.
 * addChildren creates the shape and draw repaints it, so a colour change and adjustSize both end
 * in draw. _back has to exist before draw runs, because its graphics are used there without a
 * check.
 */
#include "ui/hud/HUDButton.h"

#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"

#include <algorithm>

namespace ui::hud {

using platform::events::MouseEvent;

std::shared_ptr<HUDButton> HUDButton::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& label, const platform::events::Listener& clickHandler)
{
    auto button = Component::make<HUDButton>(parent, x, y, label);
    if (clickHandler.isValid()) button->addEventListener(MouseEvent::CLICK, clickHandler);
    // The caption sizes itself to its text.
    button->caption()->set_autoSize(true);
    return button;
}

HUDButton::HUDButton(const std::string& label) : PushButton(label) { }

void HUDButton::addChildren()
{
    _back = platform::display::Sprite::create();
    auto* g = _back->graphics();
    g->beginFill(0xFF0000, 1);
    g->drawRoundRect(0, 0, _width, _height, radius, radius);
    g->endFill();
    addChildAt(_back, 0);
    PushButton::addChildren();
    if (slicedRect && slicedRect->tilemap) slicedRect->tilemap->setVisible(false);
}

void HUDButton::draw()
{
    Component::draw();
    _label->set_text(_labelText);
    _label->draw();
    // The measured width loses its fraction before the padding is added: 57.8 gives 57 + 20 = 77,
    // while 12 gives 32, which W_MIN raises to 40.
    _width = std::max<double>(static_cast<int>(_label->get_width()) + 2 * W_PAD, W_MIN);
    auto* g = _back->graphics();
    g->clear();
    g->beginFill(static_cast<uint32_t>(_color) & 0xFFFFFF, 1);
    g->drawRoundRect(0, 0, _width, _height, radius, radius);
    g->endFill();
    _label->move(_width / 2, _height / 2 - 8);
}

int HUDButton::set_color(int color)
{
    _color = color;
    draw();
    return color;
}

void HUDButton::adjustSize()
{
    _label->set_text(_labelText);
    _label->set_autoSize(true);
    _label->draw();
    draw();
}

void HUDButton::onMouseOver(MouseEvent&)
{
    _over = true;
    // The roll-out listener is attached only once the pointer is over the button, and onMouseOut
    // takes it off again.
    addEventListener(MouseEvent::ROLL_OUT, this, &HUDButton::onMouseOut);
}

void HUDButton::onMouseOut(MouseEvent&)
{
    _over = false;
    removeEventListener(MouseEvent::ROLL_OUT, this, &HUDButton::onMouseOut);
}

} // namespace ui::hud
