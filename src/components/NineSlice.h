#pragma once
// The shared picture and tile set behind rounded backgrounds: nine square tiles (four corners, four edges and a
// centre) for one fill colour, tile size and corner radius, rendered once and then shared by every SlicedRect
// that uses it. Never changed after creation: a new colour means a new NineSlice.

#include "platform/display/Tileset.h"

#include <cstdint>
#include <memory>

namespace components {

class NineSlice {
public:
    // Renders at once. A size of 0 or less gives an empty picture (nothing is drawn from it).
    static std::shared_ptr<NineSlice> create(uint32_t color, int size = 8, int radius = 0);
    NineSlice(uint32_t color, int size, int radius);

    int size;
    int radius; // the ellipse width and height of the rounded rectangle (arcs of half this radius)
    uint32_t color;
    double scale;
    std::shared_ptr<platform::display::Tileset> tileset;
    int rectTL = 0, rectTC = 0, rectTR = 0, rectCL = 0, rectCC = 0, rectCR = 0, rectBL = 0, rectBC = 0, rectBR = 0;

    void render();
};

using NineSlicePtr = std::shared_ptr<NineSlice>;

} // namespace components
