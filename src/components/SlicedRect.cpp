/*
 * Builds nine tiles in one tile map and lays them out from a single measure, the piece size of the
 * slice set. The constructor picks the tile ids, configureCorners alone changes them later, and
 * resize only moves and scales. Writing to corners therefore shows nothing until configureCorners
 * runs.
 */
#include "components/SlicedRect.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/runtime/NumberFormat.h"

namespace components {

using platform::display::Tile;
using platform::display::Tilemap;
using platform::runtime::NumberFormat;

SlicedRect::SlicedRect(NineSlicePtr slices)
{
    width = 100;
    height = 100;
    _slices = std::move(slices);
    tilemap = Tilemap::create(width, height, _slices ? _slices->tileset : nullptr);
    // Reads one id through a pointer to member; without a slice set each id is 0.
    auto id = [&](int NineSlice::*field) { return _slices ? (*_slices).*field : 0; };
    tileTL = Tile::create(id(&NineSlice::rectTL));
    tileTC = Tile::create(id(&NineSlice::rectTC));
    tileTR = Tile::create(id(&NineSlice::rectTR));
    tileCL = Tile::create(id(&NineSlice::rectCL));
    tileCC = Tile::create(id(&NineSlice::rectCC));
    tileCR = Tile::create(id(&NineSlice::rectCR));
    tileBL = Tile::create(id(&NineSlice::rectBL));
    tileBC = Tile::create(id(&NineSlice::rectBC));
    tileBR = Tile::create(id(&NineSlice::rectBR));
    // The tiles are not laid out yet: they get their places and scales at the first resize or
    // set_slices.
    for (const auto& tile : {tileTL, tileTC, tileTR, tileCL, tileCC, tileCR, tileBL, tileBC, tileBR}) {
        tilemap->addTile(tile);
    }
}

NineSlicePtr SlicedRect::set_slices(NineSlicePtr value)
{
    _slices = value;
    for (const auto& tile : {tileTL, tileTC, tileTR, tileCL, tileCC, tileCR, tileBL, tileBC, tileBR}) {
        tile->setTileset(value ? value->tileset : nullptr);
    }
    // The new set may have another piece size, which changes every offset and scale.
    resize(width, height);
    return value;
}

void SlicedRect::configureCorners()
{
    if (!_slices) return;
    const NineSlice& s = *_slices;
    // A square corner borrows the centre piece, left unscaled in the corner's place.
    tileTL->setId(corners.topLeft == CornerStyle::Round ? s.rectTL : s.rectCC);
    tileTR->setId(corners.topRight == CornerStyle::Round ? s.rectTR : s.rectCC);
    tileBL->setId(corners.bottomLeft == CornerStyle::Round ? s.rectBL : s.rectCC);
    tileBR->setId(corners.bottomRight == CornerStyle::Round ? s.rectBR : s.rectCC);
}

void SlicedRect::copyConfig(const SlicedRect& other)
{
    // Takes over the corner styles only; size and slice set stay as they are.
    corners.topLeft = other.corners.topLeft;
    corners.topRight = other.corners.topRight;
    corners.bottomLeft = other.corners.bottomLeft;
    corners.bottomRight = other.corners.bottomRight;
    configureCorners();
}

void SlicedRect::addChildren(platform::display::DisplayObjectContainer& host)
{
    host.addChild(tilemap);
}

void SlicedRect::removeChildren(platform::display::DisplayObjectContainer& host)
{
    host.removeChild(tilemap);
}

void SlicedRect::resize(double w, double h)
{
    width = NumberFormat::toInt(w);
    height = NumberFormat::toInt(h);
    double W = width, H = height;
    double S = _slices ? _slices->size : 0;
    // MW and MH are what the two corners leave for the middle. For 100 by 40 with S 10 they are 80
    // and 20, so the scales are 8 across and 2 down.
    double MW = W - 2 * S, MH = H - 2 * S;
    // A piece set of size 0 has nothing to stretch; its tiles stay unscaled.
    double SX = S > 0 ? MW / S : 1, SY = S > 0 ? MH / S : 1;
    tilemap->setWidth(W);
    tilemap->setHeight(H);
    auto place = [](const std::shared_ptr<Tile>& tile, double x, double y) {
        tile->setX(x);
        tile->setY(y);
    };
    place(tileTL, 0, 0);
    place(tileTC, S, 0);
    tileTC->setScaleX(SX);
    // Right and bottom pieces are placed back from the far edge: with W 100 and S 10 this one
    // starts at 90 and ends flush.
    place(tileTR, W - S, 0);
    place(tileCL, 0, S);
    tileCL->setScaleY(SY);
    place(tileCC, S, S);
    tileCC->setScaleX(SX);
    tileCC->setScaleY(SY);
    place(tileCR, W - S, S);
    tileCR->setScaleY(SY);
    place(tileBL, 0, H - S);
    place(tileBC, S, H - S);
    tileBC->setScaleX(SX);
    place(tileBR, W - S, H - S);
}

} // namespace components
