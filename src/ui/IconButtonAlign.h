#pragma once
// Where an icon button puts its caption: beside the picture, or centred under it.

namespace ui {

enum class IconButtonAlign {
    // Caption right of the icon, text aligned left.
    LabelRight = 0,
    // Caption centred under the icon.
    LabelBottom = 1,
};

} // namespace ui
