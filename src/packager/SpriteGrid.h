#pragma once
// A sprite sheet written as pixel-art text: a palette of one-character names, a scale, then the grid, one text
// line per pixel row, each character one pixel drawn as a scale x scale square:
//
//     # comment
//     scale 2
//     . none            a transparent pixel
//     k 2b1d0e          an opaque colour (RRGGBB)
//     g 802b1d0e        a colour with alpha (AARRGGBB)
//     grid
//     ..kk..
//     .kggk.
//
// Rows are all as long as the first; a character that the palette does not name is refused with its line.

#include "packager/Refusals.h"
#include "platform/display/BitmapData.h"

#include <string>

namespace packager {

class SpriteGrid {
public:
    // The picture, or null with the faults added to `refusals`.
    static platform::display::BitmapDataPtr parse(const std::string& text, const std::string& file, Refusals& refusals);
};

} // namespace packager
