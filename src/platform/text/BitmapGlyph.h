#pragma once
// One glyph of a bitmap font: where it sits on the page image and how it is placed on a line (pixels, unscaled).

#include "platform/geom/Rectangle.h"

namespace platform::text {

struct BitmapGlyph {
    char32_t code = 0;
    int tileId = -1; // index of its rectangle in the font's tile set
    geom::Rectangle rect;
    double xOffset = 0;
    double yOffset = 0;
    double xAdvance = 0;
};

} // namespace platform::text
