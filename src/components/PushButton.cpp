/*
 * Turns mouse events into the over, down and selected states and shows them through caption
 * colour, tile set and the drawFace hook. Rolling over adds the roll-out listener, and pressing
 * adds a release listener on the stage; each is removed when its event arrives. Selection goes
 * through set_selected, which also settles the down state and the resting caption colour.
 */
#include "components/PushButton.h"

#include "components/Style.h"
#include "platform/display/Lib.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

namespace components {

using platform::events::Listener;
using platform::events::MouseEvent;

std::shared_ptr<PushButton> PushButton::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                               const std::string& label, const Listener& clickHandler, int width,
                                               int height)
{
    auto button = Component::make<PushButton>(parent, x, y, label, width, height);
    if (clickHandler.isValid()) button->addEventListener(MouseEvent::CLICK, clickHandler);
    return button;
}

PushButton::PushButton(const std::string& label, int width, int height)
{
    highlightTextColor = Style::TEXT_HIGHLIGHT;
    _textColor = Style::LABEL_TEXT;
    initialSize = platform::geom::Point(width, height);
    // Slices already set are kept; the theme supplies only what is missing.
    if (!nineSlices) nineSlices = Style::medSlices;
    if (!nineSlicesFace) nineSlicesFace = Style::lightSlices;
    set_label(label);
}

PushButton::~PushButton()
{
    // A press still under way must not leave a listener on the stage.
    if (auto stage = _upStage.lock()) stage->removeEventListener(MouseEvent::MOUSE_UP, this, &PushButton::onMouseGoUp);
}

void PushButton::init()
{
    Component::init();
    setButtonMode(true);
    setUseHandCursor(true);
    setSize(initialSize.x, initialSize.y);
}

void PushButton::addChildren()
{
    if (!slicedRect && nineSlices) slicedRect = std::make_shared<SlicedRect>(nineSlices);
    // The tiles go in before the caption so that the caption lies above them.
    if (slicedRect) slicedRect->addChildren(*this);
    _label = BitmapLabel::create(this, 0, 0, _labelText, {}, false);
    _label->set_textAlign("center");
    addEventListener(MouseEvent::MOUSE_DOWN, this, &PushButton::onMouseGoDown);
    addEventListener(MouseEvent::ROLL_OVER, this, &PushButton::onMouseOver);
}

void PushButton::draw()
{
    Component::draw();
    if (slicedRect) slicedRect->resize(_width, _height);
    _label->set_text(_labelText);
    // Half the width suits the centred alignment: a 100 by 20 button puts the caption at (50, 2).
    _label->move(_width / 2, _height / 2 - 8);
}

std::string PushButton::set_label(const std::string& value)
{
    _labelText = value;
    queueDraw();
    return _labelText;
}

bool PushButton::set_selected(bool value)
{
    if (!_toggle) value = false;
    _selected = value;
    // A selected toggle keeps its pressed face, so the down state follows the selection before
    // drawFace reads it.
    _down = _selected;
    drawFace();
    // Replaces a colour given earlier through set_textColor.
    _textColor = _selected ? Style::HIGHLIGHT1 : Style::LABEL_TEXT;
    if (_label) _label->set_color(_textColor);
    return value;
}

uint32_t PushButton::set_textColor(uint32_t value)
{
    _textColor = value;
    if (_label) _label->set_color(value);
    return value;
}

void PushButton::onMouseOver(MouseEvent&)
{
    _over = true;
    addEventListener(MouseEvent::ROLL_OUT, this, &PushButton::onMouseOut);
    if (highlightOnRollover) {
        // Only the caption changes, not _textColor, so onMouseOut can restore the resting colour
        // from it.
        _label->set_color(highlightTextColor);
        if (slicedRect && nineSlicesFace) slicedRect->set_slices(nineSlicesFace);
    }
}

void PushButton::onMouseOut(MouseEvent&)
{
    _over = false;
    removeEventListener(MouseEvent::ROLL_OUT, this, &PushButton::onMouseOut);
    if (highlightOnRollover) {
        _label->set_color(_textColor);
        if (slicedRect && nineSlices) slicedRect->set_slices(nineSlices);
    }
}

void PushButton::onMouseGoDown(MouseEvent&)
{
    _down = true;
    drawFace();
    auto root = platform::display::Lib::current();
    // The current root's stage is preferred; the button's own is used only when there is no root.
    platform::display::Stage* stage = root ? root->stage() : this->stage();
    if (!stage) return;
    stage->addEventListener(MouseEvent::MOUSE_UP, this, &PushButton::onMouseGoUp);
    // A weak reference lets both the release handler and the destructor find the stage without
    // prolonging its life.
    _upStage = stage->weak_from_this();
}

void PushButton::onMouseGoUp(MouseEvent&)
{
    // Needs _over still set, so a toggle dragged off and released elsewhere keeps its selection.
    if (_toggle && _over) set_selected(!_selected);
    // A plain button is never selected and comes up here; a selected toggle stays down.
    _down = _selected;
    drawFace();
    // Each press adds its own listener, so it is taken off here and later releases elsewhere do
    // not reach this button.
    if (auto stage = _upStage.lock()) stage->removeEventListener(MouseEvent::MOUSE_UP, this, &PushButton::onMouseGoUp);
    _upStage.reset();
}

} // namespace components
