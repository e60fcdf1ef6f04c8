/*
 * Draws one filled rounded rectangle, three tiles wide and high, into a transparent bitmap and
 * registers its nine equal squares in a tileset, so that corners, edges and centre can be placed
 * separately. The constructor only works out the numbers; the tileset and tile rectangles are set
 * by render, which create calls straight after.
 */
#include "components/NineSlice.h"

#include "platform/display/ArgbPixel.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"

namespace components {

using platform::runtime::NumberFormat;

std::shared_ptr<NineSlice> NineSlice::create(uint32_t color, int size, int radius)
{
    auto slices = std::make_shared<NineSlice>(color, size, radius);
    slices->render();
    return slices;
}

NineSlice::NineSlice(uint32_t colorArg, int sizeArg, int radiusArg)
{
    // Set first, because size and radius below are derived from it; at 1.0 they equal the
    // arguments.
    scale = 1.0;
    size = NumberFormat::toInt(sizeArg * scale);
    color = colorArg;
    radius = NumberFormat::toInt(radiusArg * scale);
    QLOG("new 9slice - size:", size, "(", sizeArg, ") scale:", NumberFormat::format(scale));
}

void NineSlice::render()
{
    using namespace platform::display;
    using platform::geom::Rectangle;
    int side = 3 * size;
    auto bitmap = std::make_shared<BitmapData>(side, side, true, 0x00000000);
    // A size of 0 or less has nothing to draw, yet the tiles below are still registered.
    if (side > 0) {
        Graphics g;
        g.beginFill(color, 1);
        g.drawRoundRect(0, 0, side, side, radius, radius);
        g.endFill();
        // The pixels drawing the shape into the bitmap gives (no anti-aliasing, the raster's straight colour over
        // nothing), rasterised here: a trip through the GPU costs a start more than the whole rounded rectangle.
        const Graphics::Raster& raster = g.rasterize(1, 1, false, true);
        uint32_t* out = bitmap->mutableData();
        for (int j = 0; j < raster.height; ++j) {
            const int y = raster.top + j;
            // The raster has its own origin and may reach beyond the bitmap; with left = -1 its
            // first column falls at x = -1 and is skipped, which keeps the write in bounds.
            if (y < 0 || y >= side) continue;
            for (int i = 0; i < raster.width; ++i) {
                const int x = raster.left + i;
                const uint32_t p = raster.pixels[size_t(j) * size_t(raster.width) + size_t(i)];
                // Empty pixels are skipped because the bitmap already starts transparent. The
                // others lose their premultiplied alpha: 0x80800000 becomes 0x80FF0000.
                if (x >= 0 && x < side && p != 0)
                    out[size_t(y) * size_t(side) + size_t(x)] = ArgbPixel::unpremultiply(p);
            }
        }
        // The pixels were written through a raw pointer, so the bitmap has to be told that they
        // changed.
        bitmap->markChanged();
    }
    tileset = Tileset::create(bitmap);
    double s = size;
    // Tiles run row by row from the top left: with size 10, this one starts at (0, 0) and the
    // bottom right one at (20, 20).
    rectTL = tileset->addRect(Rectangle(0, 0, s, s));
    rectTC = tileset->addRect(Rectangle(s, 0, s, s));
    rectTR = tileset->addRect(Rectangle(2 * s, 0, s, s));
    rectCL = tileset->addRect(Rectangle(0, s, s, s));
    rectCC = tileset->addRect(Rectangle(s, s, s, s));
    rectCR = tileset->addRect(Rectangle(2 * s, s, s, s));
    rectBL = tileset->addRect(Rectangle(0, 2 * s, s, s));
    rectBC = tileset->addRect(Rectangle(s, 2 * s, s, s));
    rectBR = tileset->addRect(Rectangle(2 * s, 2 * s, s, s));
    QLOG("9slice tiles created:", color);
}

} // namespace components
