// Whole scenes drawn headless and compared with reference pictures in tests/fixtures/display. Run with
// QUARVEL_UPDATE_GOLDEN=1 to write the current frames as the new references (then look at each one).

#include "RenderFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tile.h"
#include "platform/display/Tilemap.h"
#include "platform/display/Tileset.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace platform::display;
using platform::geom::ColorTransform;
using platform::geom::Matrix;
using platform::geom::Rectangle;

namespace {

constexpr int GW = 160;
constexpr int GH = 120;

std::string goldenPath(const std::string& name)
{
    return std::string(QUARVEL_FIXTURES) + "/display/" + name + ".png";
}

// The stage and renderer come from the base fixture. A test builds its scene on the stage in
// drawing order, back to front, and calls expectGolden last.
class GoldenTest : public rendertest::RenderFixture {
protected:
    // Draws the stage and compares it with the reference `name`: per channel within 3 levels, except for at
    // most 0.5 % of the pixels (anti-aliased edges may differ between rasteriser versions) within 64.
    void expectGolden(const std::string& name)
    {
        stage->setStageSize(GW, GH);
        SCOPED_TRACE(name);
        testsupport::expectGolden(renderer, *stage, GW, GH, goldenPath(name), {3, 200, 64});
    }

    // Puts the backdrop on the stage at once, so it has to be called before the other objects are
    // added, or it would cover them.
    SpritePtr background(uint32_t rgb)
    {
        auto bg = Sprite::create();
        bg->graphics()->beginFill(rgb);
        bg->graphics()->drawRect(0, 0, GW, GH);
        stage->addChild(bg);
        return bg;
    }
};

// An 8 x 8 picture with distinct corners, so turns and mirrors show.
std::shared_ptr<BitmapData> cornerPicture()
{
    auto data = BitmapData::create(8, 8, true, 0xFFFFFFFF);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Gives a checker of 2 x 2 pixel cells: at (2, 0) the sum 1 + 0 is odd and picks the
            // blue, at (0, 0) it is even and picks the grey. This overwrites the white the picture
            // was created with.
            uint32_t c = ((x / 2 + y / 2) % 2) ? 0xFF3050C0 : 0xFFE0E0E0;
            data->setPixel32(x, y, c);
        }
    }
    // The checker alone looks the same after half a turn; a red corner and a half-transparent
    // green one opposite make the direction visible.
    data->fillRect(Rectangle(0, 0, 2, 2), 0xFFFF0000);
    data->fillRect(Rectangle(6, 6, 2, 2), 0x8000C000);
    return data;
}

TEST_F(GoldenTest, VectorShapes)
{
    background(0xF0F0E0);
    auto s = Sprite::create();
    Graphics& g = *s->graphics();
    g.lineStyle(2, 0x0000C0);
    g.beginFill(0xE03030);
    g.drawRect(10, 10, 40, 30);
    g.endFill();
    // Without arguments this ends stroking, so the round rectangle is only filled.
    g.lineStyle();
    g.beginFill(0x30A050, 0.8);
    g.drawRoundRect(60, 10, 50, 30, 16);
    g.endFill();
    g.lineStyle(0, 0x000000);
    g.beginFill(0xF0D020);
    g.drawCircle(135, 25, 15);
    g.endFill();
    g.lineStyle();
    g.beginFill(0xC000C0, 0.5);
    g.moveTo(10, 110);
    g.lineTo(40, 55);
    g.lineTo(70, 110);
    g.lineTo(10, 110);
    g.endFill();
    // Set after endFill, so the curve is stroked and its area stays unfilled.
    g.lineStyle(4, 0x202020);
    g.moveTo(80, 110);
    g.curveTo(105, 40, 150, 100);
    g.lineStyle();
    Matrix box;
    // The box has the size and position of the rectangle drawn with it, so the gradient runs over
    // its full width without padding.
    box.createGradientBox(60, 20, 0, 90, 60);
    g.beginGradientFill(GradientType::LINEAR, {0xFFFFFF, 0x000080}, {1, 0.2}, {0, 255}, &box);
    g.drawRect(90, 60, 60, 20);
    g.endFill();
    s->setRotation(0);
    stage->addChild(s);
    auto turned = Shape::create();
    turned->graphics()->beginFill(0x008080);
    // Centred on the shape's own origin, so the rotation and the scale below act about its middle,
    // which stays at (50, 80).
    turned->graphics()->drawRect(-10, -5, 20, 10);
    turned->setX(50);
    turned->setY(80);
    turned->setRotation(30);
    turned->setScaleX(1.5);
    stage->addChild(turned);
    expectGolden("vector-shapes");
}

TEST_F(GoldenTest, Bitmaps)
{
    background(0x202020);
    auto data = cornerPicture();
    auto plain = Bitmap::create(data);
    plain->setX(8);
    plain->setY(8);
    stage->addChild(plain);
    auto sharp = Bitmap::create(data);
    sharp->setX(24);
    sharp->setY(8);
    sharp->setScaleX(5);
    sharp->setScaleY(5);
    stage->addChild(sharp);
    auto smooth = Bitmap::create(data, PixelSnapping::AUTO, true);
    smooth->setX(100);
    smooth->setY(10);
    smooth->setScaleX(4);
    smooth->setScaleY(4);
    smooth->setRotation(30);
    smooth->setAlpha(0.7);
    stage->addChild(smooth);
    auto mirrored = Bitmap::create(data);
    mirrored->setX(60);
    mirrored->setY(70);
    // The negative scale extends the picture to the left of its position: 8 x 4 = 32 pixels, from
    // 60 back to 28.
    mirrored->setScaleX(-4);
    mirrored->setScaleY(4);
    stage->addChild(mirrored);
    auto tinted = Bitmap::create(data);
    tinted->setX(80);
    tinted->setY(80);
    tinted->setScaleX(4);
    tinted->setScaleY(4);
    tinted->setColorTransform(ColorTransform(1, 0.5, 0.2, 1, 0, 40, 0, 0));
    stage->addChild(tinted);
    expectGolden("bitmaps");
}

TEST_F(GoldenTest, RotatedTintedTilemapWithEachBlendMode)
{
    // Stripes below the tiles so every blend mode has something to combine with.
    auto stripes = Sprite::create();
    // Eight stripes of 20 fill the whole width of 160, so this scene needs no background.
    for (int i = 0; i < 8; ++i) {
        stripes->graphics()->beginFill(i % 2 ? 0x2060A0 : 0xC08040);
        stripes->graphics()->drawRect(i * 20, 0, 20, GH);
        stripes->graphics()->endFill();
    }
    stage->addChild(stripes);

    auto sheet = BitmapData::create(32, 16, true, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The left half is a ramp with red growing along x and green along y; 15 * 16 = 240
            // still fits in a byte, so no channel spills into the next.
            sheet->setPixel32(x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x80);
            // Despite its name this selects a filled disc, the pixels less than 6 from (8, 8),
            // white on transparent.
            bool ring = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 36;
            sheet->setPixel32(16 + x, y, ring ? 0xFFFFFFFF : 0x00000000);
        }
    }
    auto set = Tileset::create(sheet, {Rectangle(0, 0, 16, 16), Rectangle(16, 0, 16, 16)});
    auto map = Tilemap::create(140, 110, set, false);
    const BlendMode modes[] = {BlendMode::NORMAL, BlendMode::ADD, BlendMode::SUBTRACT, BlendMode::MULTIPLY,
                               BlendMode::SCREEN};
    // Each row uses one blend mode, so the row count must not exceed the number of entries in
    // modes. The last tile starts at (110, 88) and, being 16 x 16, ends inside the 140 x 110 map.
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 6; ++col) {
            auto tile = Tile::create(col % 2, 10 + col * 20, 8 + row * 20);
            tile->setBlendMode(modes[row]);
            if (col == 4) tile->setRotation(45);
            if (col == 5) tile->setColorTransform(ColorTransform(1, 1, 1, 1, 0, -80, 60, 0));
            map->addTile(tile);
        }
    }
    map->setX(16);
    map->setY(2);
    map->setRotation(5);
    map->setColorTransform(ColorTransform(1, 0.85, 0.7));
    stage->addChild(map);
    expectGolden("tilemap-blend-modes");
}

TEST_F(GoldenTest, MaskedSprite)
{
    background(0xFFFFFF);
    auto holder = Sprite::create();
    for (int i = 0; i < 5; ++i) {
        // Only red changes, rising by 0x20 a step from 0x30 to 0xB0, so nothing carries out of the
        // colour. Each circle has its own fill, because overlapping circles within one even-odd
        // fill would leave holes.
        holder->graphics()->beginFill(0x3050C0 + uint32_t(i) * 0x200000);
        holder->graphics()->drawCircle(20 + i * 28, 60, 26);
        holder->graphics()->endFill();
    }
    auto mask = Shape::create();
    mask->graphics()->beginFill(0xFF0000);
    mask->graphics()->drawRect(0, 0, 110, 50);
    mask->setX(25);
    mask->setY(45);
    // The mask is a child of the object it masks, so its position counts in holder's space. It
    // spans x 25 to 135 and y 45 to 95 and cuts the circles at the top and at both sides.
    holder->addChild(mask);
    holder->setMask(mask);
    stage->addChild(holder);
    expectGolden("masked-sprite");
}

TEST_F(GoldenTest, ScrollRectangle)
{
    background(0x101010);
    auto panel = Sprite::create();
    panel->setX(20);
    panel->setY(15);
    // The panel shows this part of its content at its own position, so the visible window on the
    // stage is x 20 to 120 and y 15 to 85. The rows reach past it on all four sides.
    panel->setScrollRect(Rectangle(30, 20, 100, 70));
    for (int i = 0; i < 10; ++i) {
        auto row = Shape::create();
        row->graphics()->beginFill(i % 2 ? 0x40A040 : 0xA0E0A0);
        row->graphics()->drawRoundRect(0, 0, 150, 14, 8);
        row->setY(i * 16);
        panel->addChild(row);
    }
    auto far = Shape::create();
    far->graphics()->beginFill(0xFF0000);
    far->graphics()->drawRect(0, 0, 20, 20);
    // Starts at x = 180, past the rectangle's right edge at 130, so it is cut off whole.
    far->setX(150 + 30);
    far->setY(10);
    panel->addChild(far);
    stage->addChild(panel);
    expectGolden("scroll-rectangle");
}

TEST_F(GoldenTest, DropShadowAndGlow)
{
    background(0xE8E8E8);
    auto card = Sprite::create();
    card->graphics()->beginFill(0xFFFFFF);
    card->graphics()->drawRoundRect(0, 0, 60, 40, 10);
    card->setX(15);
    card->setY(15);
    card->setFilters({std::make_shared<DropShadowFilter>(4, 45, 0x000000, 1, 4, 4, 0.3, 1)});
    stage->addChild(card);
    auto pointer = Sprite::create();
    pointer->graphics()->beginFill(0x4080FF);
    pointer->graphics()->moveTo(0, 0);
    pointer->graphics()->lineTo(30, 15);
    pointer->graphics()->lineTo(0, 30);
    pointer->graphics()->endFill();
    pointer->setX(100);
    pointer->setY(15);
    pointer->setFilters({std::make_shared<DropShadowFilter>(3, 90, 0x000014, 0.3, 4, 4, 1, 2)});
    stage->addChild(pointer);
    auto cell = Shape::create();
    cell->graphics()->lineStyle(2, 0xFFFFFF);
    cell->graphics()->drawRect(0, 0, 40, 30);
    cell->setX(20);
    cell->setY(75);
    cell->setFilters({std::make_shared<GlowFilter>(0xFF8000, 1, 4, 5, 2, 1)});
    stage->addChild(cell);
    auto pressed = Sprite::create();
    pressed->graphics()->beginFill(0xC0C0C0);
    pressed->graphics()->drawRect(0, 0, 50, 30);
    pressed->setX(95);
    pressed->setY(75);
    // The same values as for card, except for the last flag, which puts the shadow inside the
    // shape.
    pressed->setFilters({std::make_shared<DropShadowFilter>(4, 45, 0x000000, 1, 4, 4, 0.3, 1, true)});
    stage->addChild(pressed);
    expectGolden("drop-shadow");
}

} // namespace
