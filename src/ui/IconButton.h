#pragma once
// The builder's push button with a picture: a caption beside or under an icon that is either bitmap data the
// caller has, or an asset path the button loads itself. Icons larger than one grid cell are scaled down to
// the cell. The icon and caption are laid out in the kit's draw pass; the button grows to hold its icon.
// Owned by its parent, like every widget.

#include "components/NineSlice.h"
#include "components/PushButton.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/events/Listener.h"
#include "platform/geom/Point.h"
#include "ui/IconButtonAlign.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace assets {
class AssetLoader;
}

namespace ui {

class IconButton : public components::PushButton {
public:
    // Bitmap data shown at once, an asset path loaded by the button, or nothing.
    using Icon = std::variant<std::monostate, platform::display::BitmapDataPtr, std::string>;

    static std::shared_ptr<IconButton> create(platform::display::DisplayObjectContainer* parent, Icon icon = {},
                                              double x = 0, double y = 0, const std::string& label = "",
                                              const platform::events::Listener& handler = {},
                                              bool drawBackground = true, int iconX = 4, int iconSize = 16,
                                              int width = 100, int height = 20,
                                              components::NineSlicePtr nineSlices = nullptr);
    IconButton(const std::string& label, int width, int height, bool drawBackground, int iconX,
               components::NineSlicePtr nineSlices);
    ~IconButton() override;

    // Shows `bitmapData` as the icon (shared, not copied), fits it to the grid cell and redraws.
    void setIconData(const platform::display::BitmapDataPtr& bitmapData);
    // Scales an icon larger than the grid cell down to it; a fitting icon keeps its scale.
    void scaleIcon();
    // The own loader finished: its picture becomes the icon (none when it brought none).
    void onImageLoad(platform::events::Event& event);

    IconButtonAlign get_labelAlign() const { return _labelAlign; }
    // Stores the placement; the button is laid out again in the next draw pass.
    IconButtonAlign set_labelAlign(IconButtonAlign value);

    void draw() override;
    // The icon button paints no face of its own.
    void drawFace() override { }

    // The picture, a child of the button; null for a button without an icon.
    std::shared_ptr<platform::display::Bitmap> icon;
    // Vertical room in pixels made for a caption under the icon (LabelBottom only).
    int labelOffset = 32;
    // Shift of the icon after layout, in pixels.
    platform::geom::Point iconOffset;
    bool drawLabel = true;
    // Stored as given; every icon button draws its background.
    bool drawBackground = true;
    // Left edge of the icon in pixels when the caption is at the right.
    int iconX = 4;
    // Present only while an icon given by path loads.
    std::shared_ptr<assets::AssetLoader> loader;
    std::string iconPath;

private:
    void setUpIcon(const Icon& source, int iconSize);

    IconButtonAlign _labelAlign = IconButtonAlign::LabelRight;
};

using IconButtonPtr = std::shared_ptr<IconButton>;

} // namespace ui
