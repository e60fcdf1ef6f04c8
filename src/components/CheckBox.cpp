/*
 * Flips a check mark on each click and keeps the caption centred beside the box. The back picture
 * is always shown, and the mark is a second sprite on top whose visibility follows _selected. Both
 * bitmaps are static and shared, so a box only wraps them in Bitmap objects of its own. A caption
 * set later is stored first and reaches the label in the next draw().
 */
#include "components/CheckBox.h"

#include "components/Style.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/events/MouseEvent.h"

namespace components {

using platform::display::Bitmap;
using platform::display::BitmapData;
using platform::display::Shape;
using platform::events::MouseEvent;

std::shared_ptr<CheckBox> CheckBox::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                           const std::string& label, const platform::events::Listener& clickHandler)
{
    auto box = Component::make<CheckBox>(parent, x, y, label);
    box->setSize(100, 32);
    if (clickHandler.isValid()) box->addEventListener(MouseEvent::CLICK, clickHandler);
    return box;
}

CheckBox::CheckBox(const std::string& label)
{
    _labelText = label;
    // Tests only the back picture, so drawSharedPictures() must go on setting both together.
    if (!buttonBackTex) drawSharedPictures();
}

void CheckBox::drawSharedPictures()
{
    // The inset shrinks the shape evenly on all sides: 2 gives a 20 pixel square at (2, 2) in the
    // 24 pixel bitmap.
    auto picture = [](uint32_t color, double inset) {
        auto bitmap = BitmapData::create(SIZE, SIZE, true, 0);
        auto shape = Shape::create();
        auto& g = *shape->graphics();
        g.beginFill(color, 1);
        g.drawRoundRect(inset, inset, SIZE - 2 * inset, SIZE - 2 * inset, RADIUS);
        g.endFill();
        bitmap->draw(*shape);
        return bitmap;
    };
    buttonBackTex = picture(Style::BUTTON_BACKGROUND, 0);
    buttonFrontTex = picture(Style::RADIO_BUTTON_FACE, 2);
}

void CheckBox::init()
{
    Component::init();
    setButtonMode(true);
    setUseHandCursor(true);
    setMouseChildren(false);
}

void CheckBox::addChildren()
{
    _back = platform::display::Sprite::create();
    addChild(_back);
    _back->addChild(Bitmap::create(buttonBackTex));
    _button = platform::display::Sprite::create();
    _button->setVisible(false);
    addChild(_button);
    _button->addChild(Bitmap::create(buttonFrontTex));
    _label = Label::create(this, 0, 0, _labelText);
    _label->set_autoSize(true);
    draw();
    addEventListener(MouseEvent::CLICK, this, &CheckBox::onClick);
}

void CheckBox::draw()
{
    Component::draw();
    _label->set_text(_labelText);
    _label->draw();
    _label->set_x(spacing + SIZE);
    _label->set_y((SIZE - _label->get_height()) / 2);
    // Only a box with neither dimension set takes its size from the caption: a label 60 wide gives
    // 60 + 24 + 8 = 92 by 24.
    if (_width == 0 && _height == 0) {
        _width = _label->get_width() + SIZE + spacing;
        _height = SIZE;
    }
}

bool CheckBox::set_enabled(bool value)
{
    Component::set_enabled(value);
    // Repeated after the base call so that clicks keep targeting the box and not its parts.
    setMouseChildren(false);
    return value;
}

void CheckBox::onClick(platform::events::Event&)
{
    _selected = !_selected;
    _button->setVisible(_selected);
}

std::string CheckBox::set_label(const std::string& value)
{
    _labelText = value;
    queueDraw();
    return _labelText;
}

bool CheckBox::set_selected(bool value)
{
    _selected = value;
    _button->setVisible(value);
    return value;
}

} // namespace components
