/*
 * Keeps a colour in step between a hexadecimal input, a swatch and an optional palette on the
 * stage. set_value() writes the colour to the input as text and parses it back, and the queued
 * draw() repaints the swatch from _value. The palette is a bitmap snapshot, shown and sampled from
 * the same pixels. It is open while _colorsContainer has a parent, and its added and removed
 * events attach and detach the click listener on the stage. Previews leave _oldColorChoice alone,
 * so they can be undone.
 */
#include "components/ColorChooser.h"

#include "components/AppStage.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Point.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace components {

using platform::display::Bitmap;
using platform::display::BitmapData;
using platform::display::DisplayObjectPtr;
using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

std::shared_ptr<ColorChooser> ColorChooser::create(platform::display::DisplayObjectContainer* parent, double x,
                                                   double y, int32_t value, const Listener& changeHandler)
{
    auto chooser = Component::make<ColorChooser>(parent, x, y, value);
    if (changeHandler.isValid()) chooser->addEventListener(Event::CHANGE, changeHandler);
    return chooser;
}

ColorChooser::ColorChooser(int32_t value)
    : _defaultModelColors{0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFF0000, 0xFFFFFF, 0x000000},
      _oldColorChoice(value), _tmpColorChoice(value), _usePopup(false), _value(value)
{
    _popupAlign = ColorChooserAlign::BOTTOM;
}

// The stage holds the palette while it is open, so it is taken down here. Its removal listener
// goes first, because otherwise removeChild() would call back into a chooser that is being
// destroyed.
ColorChooser::~ColorChooser()
{
    listenOnStage(false);
    if (_colorsContainer) {
        _colorsContainer->removeEventListener(Event::REMOVED_FROM_STAGE,
                                              Listener::method(this, &ColorChooser::onColorsRemovedFromStage));
        if (auto* parent = _colorsContainer->parent()) parent->removeChild(_colorsContainer);
    }
}

void ColorChooser::init()
{
    Component::init();
    _width = 81;
    _height = 32;
    // Writes into _input, so the children must exist by now.
    set_value(_value);
}

void ColorChooser::addChildren()
{
    _input = InputText::create(nullptr, 0, 0, "");
    _input->set_restrict("0123456789ABCDEFabcdef");
    _input->set_maxChars(6);
    SimpleSprite::addChildAt(_input, numChildren());
    _input->addEventListener(Event::CHANGE, Listener::method(this, &ColorChooser::onChange));
    _input->setSize(50, 32);
    _swatch = platform::display::Sprite::create();
    _swatch->setX(52);
    SimpleSprite::addChildAt(_swatch, numChildren());
    _colorsContainer = platform::display::Sprite::create();
    _colorsContainer->addEventListener(Event::ADDED_TO_STAGE,
                                       Listener::method(this, &ColorChooser::onColorsAddedToStage));
    _colorsContainer->addEventListener(Event::REMOVED_FROM_STAGE,
                                       Listener::method(this, &ColorChooser::onColorsRemovedFromStage));
}

void ColorChooser::draw()
{
    Component::draw();
    auto* g = _swatch->graphics();
    g->clear();
    g->beginFill(uint32_t(_value) & 0xFFFFFF, 1);
    g->drawRoundRect(4, 4, 24, 24, 6, 6);
    g->endFill();
}

// Peels off the lowest four bits at a time and puts each digit in front. The loop runs at least
// once, so 0 gives "0", padded to "000000"; 0xFF00 gives "00FF00". The unsigned copy makes the
// shift bring in zeros, so a negative value ends too: -1 gives "FFFFFFFF".
std::string ColorChooser::hexText(int32_t value)
{
    static const char* digits = "0123456789ABCDEF";
    uint32_t v = uint32_t(value);
    std::string text;
    do {
        text.insert(text.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    while (text.size() < 6) text.insert(text.begin(), '0');
    return text;
}

int32_t ColorChooser::parseHex(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The low 32 bits of the literal: digits past the eighth shift the earlier ones out.
    uint32_t v = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = char(std::tolower(static_cast<unsigned char>(text[i])));
        // Lower-case letters sort after '9', so one comparison tells digits from letters: "1F"
        // gives 1, then 1 * 16 + 15 = 31.
        v = (v << 4) | uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    // Unsigned negation wraps, which avoids signed overflow: "-1" becomes 0xFFFFFFFF.
    if (negative) v = 0u - v;
    return int32_t(v);
}

// Dispatches nothing itself and leaves _oldColorChoice alone, so it serves previews as well as
// final choices; setColorChoice() adds both steps when a colour is taken. Returns the argument,
// not the parsed result.
int32_t ColorChooser::set_value(int32_t value)
{
    _input->set_text(hexText(value));
    _value = parseHex(_input->get_text());
    queueDraw();
    return value;
}

void ColorChooser::onChange(Event& event)
{
    // The input's own event stops here; listeners get the one the chooser dispatches below, once
    // _value is up to date.
    event.stopImmediatePropagation();
    const std::string typed = _input->get_text();
    _value = parseHex(typed);
    std::string upper = typed;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    _input->set_text(upper);
    _oldColorChoice = _value;
    queueDraw();
    Event change(Event::CHANGE);
    dispatchEvent(change);
}

// A given model becomes the palette and switches the popup on if it was off; null builds the
// default palette and switches the popup off. Null is returned as null even though _model then
// holds the default.
DisplayObjectPtr ColorChooser::set_model(DisplayObjectPtr model)
{
    if (model) {
        _model = model;
        drawColors(*_model);
        if (!_usePopup) set_usePopup(true);
    } else {
        _model = getDefaultModel();
        drawColors(*_model);
        set_usePopup(false);
    }
    return model;
}

void ColorChooser::drawColors(platform::display::DisplayObject& source)
{
    const int w = int(source.width());
    const int h = int(source.height());
    // At least 1 by 1, so an empty model still gets a bitmap. The white ground is what shows, and
    // is sampled, where the model is transparent.
    _colors = BitmapData::create(std::max(w, 1), std::max(h, 1), true, 0xFFFFFFFF);
    // A palette that is one plain bitmap is copied as it is; anything else is drawn through the renderer.
    Bitmap* bitmap = dynamic_cast<Bitmap*>(&source);
    if (!bitmap) {
        if (auto* container = source.asContainer(); container && container->numChildren() == 1)
            bitmap = dynamic_cast<Bitmap*>(container->getChildAt(0).get());
    }
    if (bitmap && bitmap->bitmapData()) {
        _colors->draw(*bitmap->bitmapData());
    } else {
        _colors->draw(source);
    }
    _colorsContainer->removeChildren();
    _colorsContainer->addChild(Bitmap::create(_colors));
    placeColors();
}

ColorChooserAlign ColorChooser::set_popupAlign(ColorChooserAlign value)
{
    _popupAlign = value;
    placeColors();
    return value;
}

bool ColorChooser::set_usePopup(bool value)
{
    _usePopup = value;
    // The four listeners are attached in both cases and taken off again below for false, so one
    // added here needs its counterpart there.
    _swatch->setButtonMode(true);
    _colorsContainer->setButtonMode(true);
    _colorsContainer->addEventListener(MouseEvent::MOUSE_MOVE,
                                       Listener::method(this, &ColorChooser::browseColorChoice));
    _colorsContainer->addEventListener(MouseEvent::MOUSE_OUT, Listener::method(this, &ColorChooser::backToColorChoice));
    _colorsContainer->addEventListener(MouseEvent::CLICK, Listener::method(this, &ColorChooser::setColorChoice));
    _swatch->addEventListener(MouseEvent::CLICK, Listener::method(this, &ColorChooser::onSwatchClick));
    if (!value) {
        _swatch->setButtonMode(false);
        _colorsContainer->setButtonMode(false);
        _colorsContainer->removeEventListener(MouseEvent::MOUSE_MOVE,
                                              Listener::method(this, &ColorChooser::browseColorChoice));
        _colorsContainer->removeEventListener(MouseEvent::MOUSE_OUT,
                                              Listener::method(this, &ColorChooser::backToColorChoice));
        _colorsContainer->removeEventListener(MouseEvent::CLICK, Listener::method(this, &ColorChooser::setColorChoice));
        _swatch->removeEventListener(MouseEvent::CLICK, Listener::method(this, &ColorChooser::onSwatchClick));
    }
    return value;
}

// Toggles by whether the palette has a parent, placing it first because the chooser may have moved
// since. Adding or removing it fires the stage events that drive listenOnStage(). With no stage to
// be found it stays closed.
void ColorChooser::displayColors()
{
    placeColors();
    if (auto* parent = _colorsContainer->parent()) {
        parent->removeChild(_colorsContainer);
        return;
    }
    // The chooser's own stage when it has one, else the program's: kit widgets often get no stage reference.
    platform::display::Stage* own = stage();
    std::shared_ptr<platform::display::Stage> host =
        own ? std::static_pointer_cast<platform::display::Stage>(own->shared_from_this()) : appStage(this);
    if (host) host->addChild(_colorsContainer);
}

// Works in global coordinates because the palette hangs from the stage, not from the chooser. For
// a chooser at global y 200 and a palette 100 high, TOP gives 200 - 100 - 4 = 96 and BOTTOM gives
// 222. TOP depends on the palette's height, so drawColors() calls this after changing the picture.
void ColorChooser::placeColors()
{
    platform::geom::Point p(x(), y());
    if (auto* parent = this->parent()) p = parent->localToGlobal(p);
    _colorsContainer->setX(p.x);
    if (_popupAlign == ColorChooserAlign::TOP)
        _colorsContainer->setY(p.y - _colorsContainer->height() - 4);
    else
        _colorsContainer->setY(p.y + 22);
}

DisplayObjectPtr ColorChooser::getDefaultModel()
{
    // A hue run through the default colours from left to right, lightened towards white at the top and darkened
    // towards black at the bottom.
    const int size = 100;
    auto data = BitmapData::create(size, size, true, 0xFFFFFFFF);
    const size_t n = _defaultModelColors.size();
    auto channel = [](uint32_t c, int shift) { return double((c >> shift) & 0xFF); };
    for (int x = 0; x < size; ++x) {
        // Position along the nine stops: x = 50 gives t = 4.04, so i = 4 and f = 0.04, blue with a
        // little magenta. At x = 99, t = 8 would make i + 1 run past the end; the min gives i = 7
        // and f = 1, which is the last stop.
        const double t = double(x) / (size - 1) * double(n - 1);
        const size_t i = std::min(size_t(t), n - 2);
        const double f = t - double(i);
        double rgb[3];
        for (int k = 0; k < 3; ++k) {
            const int shift = 16 - 8 * k;
            rgb[k] = channel(_defaultModelColors[i], shift) * (1 - f) + channel(_defaultModelColors[i + 1], shift) * f;
        }
        for (int y = 0; y < size; ++y) {
            const double v = double(y) / (size - 1);
            uint32_t px = 0xFF000000;
            for (int k = 0; k < 3; ++k) {
                // v = 0 gives white, 0.5 the plain hue and 1 black; at 0.25 pure red is halfway to
                // white, (255, 128, 128).
                double c = v < 0.5 ? rgb[k] + (255 - rgb[k]) * (1 - v * 2) : rgb[k] * (1 - (v - 0.5) * 2);
                px |= uint32_t(std::lround(std::clamp(c, 0.0, 255.0))) << (16 - 8 * k);
            }
            data->setPixel32(x, y, px);
        }
    }
    auto sprite = platform::display::Sprite::create();
    sprite->addChild(Bitmap::create(data));
    return sprite;
}

// Remembers the stage it attached to, so that the listener comes off that same one later.
// Switching off without a remembered stage does nothing.
void ColorChooser::listenOnStage(bool on)
{
    if (on) {
        auto host = appStage(this);
        if (!host && _colorsContainer->stage())
            host = std::static_pointer_cast<platform::display::Stage>(_colorsContainer->stage()->shared_from_this());
        if (!host) return;
        host->addEventListener(MouseEvent::CLICK, Listener::method(this, &ColorChooser::onStageClick));
        _stage = host;
    } else {
        if (auto host = _stage.lock())
            host->removeEventListener(MouseEvent::CLICK, Listener::method(this, &ColorChooser::onStageClick));
        _stage.reset();
    }
}

void ColorChooser::onColorsAddedToStage(Event&)
{
    listenOnStage(true);
}

void ColorChooser::onColorsRemovedFromStage(Event&)
{
    listenOnStage(false);
}

// This listener is attached only while the palette is on the stage, so the toggle closes it. The
// strong reference keeps the chooser alive until the handler returns.
void ColorChooser::onStageClick(MouseEvent&)
{
    auto self = weak_from_this().lock();
    displayColors();
}

void ColorChooser::onSwatchClick(MouseEvent& event)
{
    // Keeps this click from reaching the stage, where the listener attached by opening would take
    // it as a click to close on.
    event.stopImmediatePropagation();
    displayColors();
}

// The bitmap sits unscaled at the container's origin, so the pointer's local position, with
// fractions cut off, is the pixel position. Before the first drawColors() the current value is
// returned.
int32_t ColorChooser::pixelAtPointer() const
{
    if (!_colors) return _value;
    const int px = int(_colorsContainer->mouseX());
    const int py = int(_colorsContainer->mouseY());
    return int32_t(_colors->getPixel(px, py));
}

void ColorChooser::browseColorChoice(MouseEvent&)
{
    _tmpColorChoice = pixelAtPointer();
    set_value(_tmpColorChoice);
}

void ColorChooser::backToColorChoice(MouseEvent&)
{
    set_value(_oldColorChoice);
}

void ColorChooser::setColorChoice(MouseEvent&)
{
    auto self = weak_from_this().lock();
    set_value(pixelAtPointer());
    // The taken colour becomes the one that leaving the palette restores.
    _oldColorChoice = _value;
    Event change(Event::CHANGE);
    dispatchEvent(change);
    displayColors();
}

} // namespace components
