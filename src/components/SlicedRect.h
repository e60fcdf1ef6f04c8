#pragma once
// A rectangle of any size with round or square corners, drawn as nine tiles of one tile map from the pieces of
// a NineSlice: corners at their natural size, edges stretched along their edge, the centre both ways. A plain
// object: its display object is `tilemap`, which the owning widget adds to itself and resizes on redraw.

#include "components/CornerStyle.h"
#include "components/NineSlice.h"
#include "platform/display/Tile.h"
#include "platform/display/Tilemap.h"

#include <memory>

namespace platform::display {
class DisplayObjectContainer;
}

namespace components {

class SlicedRect {
public:
    struct Corners {
        CornerStyle topLeft = CornerStyle::Round;
        CornerStyle topRight = CornerStyle::Round;
        CornerStyle bottomLeft = CornerStyle::Round;
        CornerStyle bottomRight = CornerStyle::Round;
    };

    explicit SlicedRect(NineSlicePtr slices);

    // Switches every tile to the other piece set (ids unchanged) and lays them out again at the current size.
    NineSlicePtr set_slices(NineSlicePtr value);
    void configureCorners();
    void copyConfig(const SlicedRect& other);
    void addChildren(platform::display::DisplayObjectContainer& host);
    void removeChildren(platform::display::DisplayObjectContainer& host);
    // Truncates to whole pixels and lays the nine tiles out over that area.
    void resize(double w, double h);

    std::shared_ptr<platform::display::Tilemap> tilemap;
    std::shared_ptr<platform::display::Tile> tileTL, tileTC, tileTR, tileCL, tileCC, tileCR, tileBL, tileBC, tileBR;
    Corners corners;
    int width = 100;
    int height = 100;

private:
    NineSlicePtr _slices;
};

using SlicedRectPtr = std::shared_ptr<SlicedRect>;

} // namespace components
