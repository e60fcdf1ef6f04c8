/*
 * Wraps an editable text field in a widget with an optional sliced background. The widget's own
 * text is the master copy: set_text stores it and draw writes it to the field, while typing
 * travels back through onChange, which updates the copy and passes the change event on to the
 * widget's listeners.
 */
#include "components/InputText.h"

#include "components/Style.h"
#include "platform/display/Lib.h"
#include "platform/display/Stage.h"
#include "platform/runtime/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace components {

using platform::text::TextField;
using platform::text::TextFieldType;
using platform::text::TextFormat;

std::shared_ptr<InputText> InputText::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& text, const platform::events::Listener& changeHandler)
{
    auto input = Component::make<InputText>(parent, x, y, text);
    // Attached to the widget, not the field, so it hears the event that onChange dispatches again.
    if (changeHandler.isValid()) input->addEventListener(platform::events::Event::CHANGE, changeHandler);
    return input;
}

InputText::InputText(const std::string& text)
{
    set_text(text);
    // Chosen before addChildren runs, which builds the background from it; a set already present
    // is kept.
    if (!nineSlices) nineSlices = Style::medSlices;
}

void InputText::addChildren()
{
    _back = platform::display::Sprite::create();
    addChild(_back);
    if (!slicedRect && nineSlices) slicedRect = std::make_shared<SlicedRect>(nineSlices);
    if (slicedRect) slicedRect->addChildren(*_back);
    _tf = TextField::create();
    _tf->setBorder(true);
    _tf->setBorderColor(Style::BUTTON_BACKGROUND);
    _tf->setEmbedFonts(Style::embedFonts);
    _tf->setSelectable(true);
    _tf->setType(TextFieldType::INPUT);
    _tf->setDefaultTextFormat(TextFormat(Style::get_fontName(), double(Style::fontSize), Style::INPUT_TEXT));
    addChild(_tf);
    // The kit's insertion passes no stage on; the field needs one for focus and typing.
    auto root = platform::display::Lib::current();
    if (root && root->stage()) _tf->setStage(root->stage());
    _tf->addEventListener(platform::events::Event::CHANGE, this, &InputText::onChange);
}

void InputText::draw()
{
    Component::draw();
    if (slicedRect) slicedRect->resize(_width, _height);
    _tf->setDisplayAsPassword(_password);
    // Harmless to typed input because onChange has already copied it to _text; without that, each
    // redraw would bring back the old text.
    _tf->setText(_text);
    _tf->setWidth(_width - 4);
    double textHeight = _tf->textHeight();
    if (_text.empty()) {
        // An empty input is as tall as one line of text.
        _tf->setText("X");
        textHeight = _tf->textHeight();
        _tf->setText("");
    }
    // Text 16 high in a box 30 high gives a field 20 high at y 5; in a box 18 high the field is
    // cut to 18.
    _tf->setHeight(std::min(textHeight + 4, _height));
    _tf->setX(2);
    _tf->setY(platform::runtime::NumberFormat::roundToInt(_height / 2 - _tf->height() / 2));
}

void InputText::onChange(platform::events::Event& event)
{
    // Copied before the dispatch, so a listener that reads the widget's text gets the new value.
    _text = _tf->text();
    // Keeps the field's event from going further by itself, so the widget's dispatch is the one
    // that listeners get.
    event.stopImmediatePropagation();
    dispatchEvent(event);
}

std::string InputText::set_text(const std::string& value)
{
    _text = value;
    queueDraw();
    return _text;
}

bool InputText::set_password(bool value)
{
    _password = value;
    queueDraw();
    return value;
}

int InputText::set_maxChars(int value)
{
    // Goes straight to the field, so unlike set_text it can be called only once addChildren has
    // made it.
    _tf->setMaxChars(value);
    return value;
}

} // namespace components
