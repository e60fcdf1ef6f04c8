/*
 * Text and sizing mode are only stored by the setters; draw hands them to the text field and, when
 * sizing automatically, reads the resulting size back into the label. The text field is built in
 * addChildren from the text and font size the constructor stored.
 */
#include "components/Label.h"

#include "components/Style.h"
#include "platform/display/Graphics.h"
#include "platform/runtime/Log.h"

namespace components {

using platform::text::TextField;
using platform::text::TextFieldAutoSize;
using platform::text::TextFormat;

std::shared_ptr<Label> Label::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                     const std::string& text, int fontSize, bool autoSize)
{
    return Component::make<Label>(parent, x, y, text, fontSize, autoSize);
}

Label::Label(const std::string& text, int fontSizeArg, bool autoSize)
{
    fontSize = fontSizeArg;
    _autoSize = autoSize;
    _clickableArea = platform::display::Sprite::create();
    _text = text;
}

void Label::init()
{
    Component::init();
    setMouseEnabled(false);
    setMouseChildren(false);
}

void Label::addChildren()
{
    _height = 18;
    _tf = TextField::create();
    _tf->setHeight(18);
    _tf->setEmbedFonts(Style::embedFonts);
    _tf->setSelectable(false);
    _tf->setMouseEnabled(false);
    // Only the label that finds no format yet has its fontSize used; later labels take the format
    // as it stands.
    if (!format) {
        QLOG("Generate new TextFormat");
        format = TextFormat(Style::get_fontName(), fontSize >= 1 ? fontSize : Style::fontSize, Style::LABEL_TEXT);
    }
    // The default format covers text that draw sets later, while setTextFormat below styles the
    // text already in the field.
    _tf->setDefaultTextFormat(*format);
    _tf->setText(_text);
    _tf->setTextFormat(*format);
    addChild(_tf);
    queueDraw();
    addChild(_clickableArea);
    _clickableArea->setAlpha(0);
}

void Label::setSize(double width, double height)
{
    // Must be off, or the next draw would replace the given width with that of the text.
    _autoSize = false;
    Component::setSize(width, height);
}

std::string Label::set_text(const std::string& value)
{
    if (value == _text) return value;
    _text = value;
    queueDraw();
    return value;
}

void Label::draw()
{
    Component::draw();
    // The text goes in before the size is read, so the measured width belongs to the new text.
    _tf->setText(_text);
    if (_autoSize) {
        _tf->setAutoSize(TextFieldAutoSize::LEFT);
        _width = _tf->width();
        _height = _tf->height();
    } else {
        _tf->setAutoSize(TextFieldAutoSize::NONE);
        _tf->setWidth(_width);
        _tf->setHeight(18);
        _height = 18;
    }
    auto& g = *_clickableArea->graphics();
    g.clear();
    g.beginFill(0);
    g.drawRect(0, 0, _width, _height);
    g.endFill();
}

} // namespace components
