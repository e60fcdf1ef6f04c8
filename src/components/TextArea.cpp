/*
 * Joins a text field and a scroll bar so that either can move the other. Dragging the bar or
 * turning the wheel sets the field's first visible line, while edits and redraws send the field's
 * line counts back to the bar through updateScrollbar. After a redraw that step waits for the next
 * frame event, as the line counts depend on finished layout.
 */
#include "components/TextArea.h"

#include "platform/events/MouseEvent.h"
#include "platform/runtime/NumberFormat.h"

#include <algorithm>

namespace components {

using platform::events::Event;
using platform::events::MouseEvent;
using platform::runtime::NumberFormat;

std::shared_ptr<TextArea> TextArea::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                           const std::string& text)
{
    return build<TextArea>(parent, x, y, text);
}

void TextArea::init()
{
    Text::init();
    addEventListener(MouseEvent::MOUSE_WHEEL, this, &TextArea::onMouseWheel);
}

void TextArea::addChildren()
{
    Text::addChildren();
    _scrollbar = VScrollBar::create(this, 0, 0, platform::events::Listener::method(this, &TextArea::onScrollbarScroll));
}

void TextArea::draw()
{
    Text::draw();
    const double barWidth = _scrollbar->get_width();
    // Narrows the width Text::draw has just set, so it must follow that call.
    textField->setWidth(_width - barWidth - 4);
    _scrollbar->set_x(_width - barWidth);
    _scrollbar->set_height(_height);
    _scrollbar->draw();
    // The field lays the new text out by the next frame; the bar follows then.
    addEventListener(Event::ENTER_FRAME, this, &TextArea::onTextScrollDelay);
}

void TextArea::onChange(Event& event)
{
    Text::onChange(event);
    updateScrollbar();
}

void TextArea::onScrollbarScroll(Event&)
{
    textField->setScrollV(NumberFormat::roundToInt(_scrollbar->get_value()));
}

void TextArea::onMouseWheel(Event& event)
{
    auto* wheel = dynamic_cast<MouseEvent*>(&event);
    if (!wheel) return;
    // A positive delta moves towards the first line: from 5, a delta of 3 gives 2.
    _scrollbar->set_value(_scrollbar->get_value() - wheel->delta());
    textField->setScrollV(NumberFormat::roundToInt(_scrollbar->get_value()));
}

void TextArea::onTextScrollDelay(Event&)
{
    // One shot: left attached, it would update the bar on every frame.
    removeEventListener(Event::ENTER_FRAME, this, &TextArea::onTextScrollDelay);
    updateScrollbar();
}

void TextArea::onTextScroll(Event&)
{
    _scrollbar->set_value(textField->scrollV());
    updateScrollbar();
}

void TextArea::updateScrollbar()
{
    const int lines = std::max(1, textField->numLines());
    const int maxFirst = std::max(1, textField->maxScrollV());
    const int visible = std::max(1, textField->bottomScrollV() - textField->scrollV() + 1);
    _scrollbar->setSliderParams(1, maxFirst, textField->scrollV());
    _scrollbar->setThumbPercent(std::min(1.0, double(visible) / lines));
}

} // namespace components
