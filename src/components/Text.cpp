#include "components/Text.h"

#include "components/Style.h"
#include "platform/display/Lib.h"
#include "platform/display/Stage.h"

namespace components {

using platform::text::TextField;
using platform::text::TextFieldType;
using platform::text::TextFormat;

std::shared_ptr<Text> Text::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                   const std::string& text)
{
    return build<Text>(parent, x, y, text);
}

Text::Text(const std::string& text)
{
    _text = text;
}

void Text::addChildren()
{
    _panel = Panel::create(this, 0, 0);
    _panel->set_color(int(Style::TEXT_BACKGROUND));
    _format = TextFormat(Style::get_fontName(), double(Style::fontSize), Style::LABEL_TEXT);
    textField = TextField::create();
    textField->setX(2);
    textField->setY(2);
    textField->setHeight(_height);
    textField->setEmbedFonts(Style::embedFonts);
    textField->setMultiline(true);
    textField->setWordWrap(true);
    textField->setSelectable(true);
    textField->setType(TextFieldType::INPUT);
    textField->setDefaultTextFormat(_format);
    textField->addEventListener(platform::events::Event::CHANGE, this, &Text::onChange);
    addChild(textField);
    // The kit's insertion passes no stage on; the field needs one for focus and typing.
    auto root = platform::display::Lib::current();
    if (root && root->stage()) textField->setStage(root->stage());
}

void Text::draw()
{
    Component::draw();
    _panel->setSize(_width, _height);
    _panel->draw();
    textField->setWidth(_width - 4);
    textField->setHeight(_height - 4);
    if (_html) {
        textField->setHtmlText(_text);
    } else {
        textField->setText(_text);
    }
    if (_editable) {
        textField->setMouseEnabled(true);
        textField->setSelectable(true);
        textField->setType(TextFieldType::INPUT);
    } else {
        textField->setMouseEnabled(_selectable);
        textField->setSelectable(_selectable);
        textField->setType(TextFieldType::DYNAMIC);
    }
    textField->setTextFormat(_format);
}

void Text::onChange(platform::events::Event& event)
{
    _text = textField->text();
    // The box sends the event on from itself, so it must not also bubble up from the field: the field's other
    // listeners still get it, the box and its ancestors hear it once.
    event.stopPropagation();
    dispatchEvent(event);
}

std::string Text::set_text(const std::string& value)
{
    _text = value;
    queueDraw();
    return value;
}

bool Text::set_editable(bool value)
{
    _editable = value;
    queueDraw();
    return value;
}

bool Text::set_selectable(bool value)
{
    _selectable = value;
    queueDraw();
    return value;
}

bool Text::set_html(bool value)
{
    _html = value;
    queueDraw();
    return value;
}

} // namespace components
