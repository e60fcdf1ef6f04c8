/*
 * Builds a push button whose picture is either bitmap data at hand or loaded from a path, and lays
 * it out with its caption. For a path, setUpIcon shows a transparent placeholder until onImageLoad
 * hands the real picture to setIconData. That method scales the picture and queues a draw pass, in
 * which draw grows the button and places icon and caption. The loader member is set only while a
 * load is pending, and the destructor relies on that.
 */
#include "ui/IconButton.h"

#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "components/Style.h"
#include "platform/events/MouseEvent.h"

#include <algorithm>
#include <cmath>

namespace ui {

using platform::display::Bitmap;
using platform::display::BitmapData;
using platform::display::BitmapDataPtr;

std::shared_ptr<IconButton> IconButton::create(platform::display::DisplayObjectContainer* parent, Icon icon, double x,
                                               double y, const std::string& label,
                                               const platform::events::Listener& handler, bool drawBackground,
                                               int iconX, int iconSize, int width, int height,
                                               components::NineSlicePtr nineSlices)
{
    auto button = components::Component::make<IconButton>(parent, x, y, label, width, height, drawBackground, iconX,
                                                          std::move(nineSlices));
    if (handler.isValid()) button->addEventListener(platform::events::MouseEvent::CLICK, handler);
    button->setUpIcon(icon, iconSize);
    return button;
}

IconButton::IconButton(const std::string& label, int width, int height, bool drawBackgroundFlag, int iconLeft,
                       components::NineSlicePtr slices)
    : PushButton(label, width, height), drawBackground(drawBackgroundFlag), iconX(iconLeft)
{
    // nineSlices belongs to the base class, so it is assigned here and not in the initialiser
    // list; a null argument falls back to Style::medSlices.
    nineSlices = slices ? std::move(slices) : components::Style::medSlices;
}

IconButton::~IconButton()
{
    // A loader still present means its load has not finished. Its listener holds this button's
    // plain address, so it must be removed first, or a late completion would call a dead object.
    if (loader) {
        loader->removeEventListener(assets::AssetLoader::LOAD_COMPLETE, this, &IconButton::onImageLoad);
        loader->cleanup();
    }
}

void IconButton::setUpIcon(const Icon& source, int iconSize)
{
    // A null bitmap pointer ends in the last else, like an empty Icon, and the button stays
    // without a picture.
    if (const auto* data = std::get_if<BitmapDataPtr>(&source); data && *data) {
        setIconData(*data);
    } else if (const auto* path = std::get_if<std::string>(&source)) {
        loader = assets::AssetLoader::create();
        iconPath = *path;
        // At least 1 x 1, even for an iconSize of 0 or less.
        auto placeholder = BitmapData::create(std::max(iconSize, 1), std::max(iconSize, 1), true, 0x00000000);
        loader->enqueue(iconPath, iconPath);
        loader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, this, &IconButton::onImageLoad);
        icon = Bitmap::create(placeholder);
    } else {
        return;
    }
    // Added again, the icon stays the topmost child.
    scaleIcon();
    addChild(icon);
    // The loader may complete inside load (a cached or packaged picture), so the listener is in first.
    if (loader) loader->load();
}

void IconButton::setIconData(const BitmapDataPtr& bitmapData)
{
    if (!icon) {
        icon = Bitmap::create(bitmapData);
        addChild(icon);
    } else {
        icon->setBitmapData(bitmapData);
    }
    scaleIcon();
    queueDraw();
}

void IconButton::scaleIcon()
{
    if (!icon) return;
    const int cell = app::Grid::get_size();
    // No grid yet (size 0): scaling to it would make the icon vanish, so it keeps its size.
    if (cell <= 0) return;
    const double w = icon->width();
    const double h = icon->height();
    // The longer side sets one scale for both axes, which keeps the proportions: an unscaled 64 x
    // 32 icon in a cell of 32 gets 32 / 64 = 0.5 and shows as 32 x 16.
    if (w > cell || h > cell) {
        const int larger = int(std::max(w, h));
        const double scale = double(cell) / larger;
        icon->setScaleX(scale);
        icon->setScaleY(scale);
    }
}

void IconButton::onImageLoad(platform::events::Event&)
{
    // The local copy keeps the loader alive past the reset below; a null member means the load was
    // already handled.
    auto own = loader;
    if (!own) return;
    own->removeEventListener(assets::AssetLoader::LOAD_COMPLETE, this, &IconButton::onImageLoad);
    // A load that brought no picture leaves the icon without bitmap data (0 x 0), not the loader's red stand-in.
    setIconData(own->hasBitmapData(iconPath) ? own->getBitmapData(iconPath) : nullptr);
    own->cleanup();
    loader.reset();
}

IconButtonAlign IconButton::set_labelAlign(IconButtonAlign value)
{
    _labelAlign = value;
    queueDraw();
    return value;
}

void IconButton::draw()
{
    Component::draw();
    const double iw = icon ? icon->width() : 0;
    const double ih = icon ? icon->height() : 0;
    // The size only grows: a 16 pixel icon needs at least 24, and a smaller picture later does not
    // shrink the button again.
    _width = std::max(_width, iw + 8);
    _height = std::max(_height, ih + 8);
    double ix = std::trunc(_width / 2) - std::trunc(iw / 2);
    double iy = std::trunc(_height / 2) - std::trunc(ih / 2);
    if (drawLabel) {
        _label->setVisible(true);
        _label->set_text(_labelText);
        if (_labelAlign == IconButtonAlign::LabelRight) {
            _label->set_textAlign("left");
            // Replaces the centred position: with iconX 4 and a 16 pixel wide icon, the caption
            // starts at 4 + 16 + 4 = 24.
            ix = iconX;
            _label->move(ix + iw + 4, _height / 2 - 8);
        } else {
            _label->set_textAlign("center");
            // Icon and caption move apart by half of labelOffset each: at height 80 with a 32
            // pixel icon and offset 32, the icon goes from 24 up to 8 and the caption to 56.
            iy -= labelOffset / 2.0;
            _label->move(_width / 2, _height / 2 + labelOffset / 2.0);
        }
    } else {
        _label->setVisible(false);
    }
    if (slicedRect) slicedRect->resize(_width, _height);
    if (icon) {
        icon->setX(ix + iconOffset.x);
        icon->setY(iy + iconOffset.y);
    }
}

} // namespace ui
