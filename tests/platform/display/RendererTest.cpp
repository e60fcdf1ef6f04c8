/*
 * Draws small scenes through the renderer and checks the pixels read back, together with counters
 * of the work done. Most tests put objects on the fixture's stage, call frame() and compare single
 * pixels or the whole picture with values computed here or written out. The table-driven ones
 * reuse one stage and renderer, so they empty the stage before each case. The counters add up over
 * frames until resetStats, which makes the place of each reset part of a test's meaning. The last
 * group draws an object straight into bitmap data instead of onto the stage.
 */
#include "RenderFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/Graphics.h"
#include "platform/display/RenderToBitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tile.h"
#include "platform/display/Tilemap.h"
#include "platform/display/Tileset.h"
#include "platform/geom/ColorTransform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace platform::display;
using platform::geom::ColorTransform;
using platform::geom::Matrix;
using platform::geom::Rectangle;
using rendertest::channelDistance;

namespace {

// Created as transparent bitmap data, so the alpha byte of argb counts and a test can ask for
// translucent sources.
BitmapPtr solid(int w, int h, uint32_t argb)
{
    return Bitmap::create(BitmapData::create(w, h, true, argb));
}

// Colours are packed as ARGB: shift 24 gives alpha, 16 red, 8 green and 0 blue.
uint32_t channel(uint32_t p, int shift)
{
    return (p >> shift) & 0xFF;
}

// Straight colour `src` through `ct`, then source-over onto opaque `dst`.
uint32_t expectedOver(uint32_t src, const ColorTransform& ct, uint32_t dst)
{
    // The transform works on the straight colour, before alpha weights it. For the silhouette case
    // 0x80FF0000 becomes green with alpha 0x80, and over black that shows green at 128.
    uint32_t s = ct.apply(src);
    double a = channel(s, 24) / 255.0;
    // The destination is opaque, so the result is too, and the loop covers just the three colour
    // channels.
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        double v = channel(s, shift) * a + channel(dst, shift) * (1 - a);
        out |= uint32_t(std::lround(v)) << shift;
    }
    return out;
}

// Gives the tests their suite name. Each test gets a new fixture object and with it a fresh stage
// and renderer, while the GL context is shared by the whole program.
class RendererTest : public rendertest::RenderFixture { };

// Puts a bitmap with its own transform and alpha inside a holder with another transform, and
// compares the blended pixel with the same arithmetic done on the CPU.
TEST_F(RendererTest, ColourTransformsApplyToTheSourceBeforeBlending)
{
    struct Case {
        const char* name;
        uint32_t source;
        ColorTransform own;
        double alpha;
        ColorTransform parent;
    };
    ColorTransform silhouette;
    silhouette.setColor(0x00FF00);
    // Worked values: 0x804020 under multipliers 2, 3 and 0.5 gives red 256 clamped to 255, green
    // 192 and blue 16. In the parent case red goes 128 x 0.5 + 10 = 74; applying the parent first
    // would give 69, which is outside the tolerance of 2.
    const Case cases[] = {
        {"identity", 0xFF804020, {}, 1, {}},
        {"multipliers above one strengthen and clamp", 0xFF804020, {2, 3, 0.5}, 1, {}},
        {"negative multiplier with an offset", 0xFF804020, {-1, 1, 1, 1, 255, 0, 0, 0}, 1, {}},
        {"offsets only", 0xFF102030, {1, 1, 1, 1, 40, -20, 100, 0}, 1, {}},
        {"alpha multiplies with the object's alpha", 0xFFFFFFFF, {1, 1, 1, 0.5}, 0.5, {}},
        {"silhouette keeps alpha", 0x80FF0000, silhouette, 1, {}},
        {"parent transform applies after the child's", 0xFF808080, {0.5, 1, 1}, 1, {1, 1, 2, 1, 10, 0, 0, 0}},
        {"alpha offset lifts a transparent source", 0x00FFFFFF, {1, 1, 1, 1, 0, 0, 0, 128}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stage outlives the case, so the previous case's holder has to go or it would show
        // beneath this one.
        stage->removeChildren();
        auto holder = Sprite::create();
        holder->setColorTransform(c.parent);
        auto bmp = solid(8, 8, c.source);
        bmp->setColorTransform(c.own);
        bmp->setAlpha(c.alpha);
        bmp->setX(4);
        bmp->setY(4);
        holder->addChild(bmp);
        stage->addChild(holder);
        auto f = frame();

        // Combines in the order child transform, child alpha, parent transform. concat changes
        // total in place, so the alpha must be multiplied in before it.
        ColorTransform total = c.own;
        total.alphaMultiplier *= c.alpha;
        total.concat(c.parent);
        // The bitmap covers 4 to 12 on both axes, so (8, 8) is well inside. Two levels of
        // difference are allowed for rounding in 8-bit channels.
        EXPECT_LE(channelDistance(pixel(f, 8, 8), expectedOver(c.source, total, 0xFF000000)), 2)
            << std::hex << pixel(f, 8, 8) << " vs " << expectedOver(c.source, total, 0xFF000000);
        EXPECT_EQ(pixel(f, 1, 1), 0xFF000000u) << "outside the bitmap the stage colour shows";
    }
}

// Lays a small square with a blend mode over a backdrop that fills the stage, once opaque and once
// half transparent for each mode.
TEST_F(RendererTest, BlendModesCombineSourceAndDestinationPerChannel)
{
    struct Case {
        BlendMode mode;
        uint32_t below;
        uint32_t above;
    };
    // Computes the blend on values from 0 to 1. The backdrops are opaque, so the result's alpha is
    // fixed at 255.
    auto expected = [](BlendMode mode, uint32_t below, uint32_t above) {
        double sa = channel(above, 24) / 255.0;
        uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            double d = channel(below, shift) / 255.0;
            double s = channel(above, shift) / 255.0 * sa; // premultiplied source
            double v = 0;
            switch (mode) {
            case BlendMode::ADD:
                // May exceed 1: half-transparent white over 0x80 gives 128 + 128 = 256, which the
                // clamp below brings to 255.
                v = s + d;
                break;
            case BlendMode::SUBTRACT:
                // May fall below 0: in the opaque case blue is 0x40 - 0xFF, which clamps to 0.
                v = d - s;
                break;
            case BlendMode::MULTIPLY:
                // The second term lets the backdrop through where the source is transparent.
                // Half-transparent black over white gives 0 + 1 x (1 - 0.502), which is 127;
                // without that term it would be black.
                v = s * d + d * (1 - sa);
                break;
            case BlendMode::SCREEN:
                // For 0x80 over 0x40 this is 0.502 + 0.251 x 0.498 = 0.627, or 160.
                v = s + d * (1 - s);
                break;
            default:
                v = s + d * (1 - sa);
                break;
            }
            out |= uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)) << shift;
        }
        return out;
    };
    const Case cases[] = {
        {BlendMode::NORMAL, 0xFF204080, 0xFFC08040},   {BlendMode::NORMAL, 0xFF204080, 0x80C08040},
        {BlendMode::ADD, 0xFF204080, 0xFFC08040},      {BlendMode::ADD, 0xFF808080, 0x80FFFFFF},
        {BlendMode::SUBTRACT, 0xFFC08040, 0xFF4080FF}, {BlendMode::SUBTRACT, 0xFFFFFFFF, 0x80FF0000},
        {BlendMode::MULTIPLY, 0xFFC08040, 0xFF8080FF}, {BlendMode::MULTIPLY, 0xFFFFFFFF, 0x80000000},
        {BlendMode::SCREEN, 0xFF404040, 0xFF808080},   {BlendMode::SCREEN, 0xFF204080, 0x80FFFFFF},
    };
    for (const auto& c : cases) {
        // Each mode occurs twice, so the source colour, printed in decimal, tells the two cases
        // apart.
        SCOPED_TRACE(std::string(blendModeName(c.mode)) + " " + std::to_string(c.above));
        stage->removeChildren();
        // The backdrop reaches every pixel, so the check at (5, 5) also shows that the blend mode
        // stays within the small square.
        stage->addChild(solid(W, H, c.below));
        auto top = solid(10, 10, c.above);
        top->setBlendMode(c.mode);
        top->setX(20);
        top->setY(20);
        stage->addChild(top);
        auto f = frame();
        EXPECT_LE(channelDistance(pixel(f, 25, 25), expected(c.mode, c.below, c.above)), 2)
            << std::hex << pixel(f, 25, 25) << " vs " << expected(c.mode, c.below, c.above);
        EXPECT_EQ(pixel(f, 5, 5), c.below);
    }
}

TEST_F(RendererTest, AFilledRectangleShowsWhatABitmapOfItsRasterShows)
{
    // A filled rectangle's raster is its colour inside a transparent pixel all round; drawn unturned it comes
    // from a texel of its colour. Each case draws it over a pattern and compares every pixel with a bitmap of
    // those raster pixels drawn the same way (half-pixel places and alpha offsets take the raster's own texture).
    struct Case {
        const char* name;
        double x, y;
        ColorTransform ct;
        double alpha;
        BlendMode mode;
    };
    const Case cases[] = {
        {"whole pixels", 10, 8, {}, 1, BlendMode::NORMAL},
        {"between pixels", 10.25, 8.6, {}, 1, BlendMode::NORMAL},
        {"translucent, as a page's band", 10.75, 8.3, {}, 0.45, BlendMode::NORMAL},
        {"on half pixels", 10.5, 8.5, {}, 0.45, BlendMode::NORMAL},
        {"tinted", 9.4, 7, {0.5, 1, 0.25, 1, 0, 30, 0, 0}, 1, BlendMode::NORMAL},
        {"an alpha offset lights the transparent edge", 10.2, 8, {1, 1, 1, 0.5, 0, 0, 0, 60}, 1, BlendMode::NORMAL},
        {"multiplied", 10.3, 8, {}, 0.7, BlendMode::MULTIPLY},
        {"screened", 10, 8.2, {}, 1, BlendMode::SCREEN},
    };
    // The pattern under both: every pixel another colour, so a pixel drawn over by mistake shows.
    auto pattern = BitmapData::create(W, H, false, 0);
    // x * 4 is at most 252 and y * 5 at most 235, so neither spills into the next channel and no
    // two pixels share a colour.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            pattern->setPixel32(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x60);
    constexpr int RW = 20, RH = 14;
    constexpr uint32_t COLOR = 0xFFC03080;
    // The raster is 22 x 16: the 20 x 14 colour area plus one transparent pixel on each side. The
    // edge has to be there because a position between pixels blends the border with it.
    auto raster = BitmapData::create(RW + 2, RH + 2, true, 0);
    raster->fillRect(Rectangle(1, 1, RW, RH), COLOR);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pictures go through this one path, so the object itself is the sole difference
        // between them. It empties the stage first and sets position, transform, alpha and blend
        // mode anew on each call.
        auto draw = [&](DisplayObjectPtr object, double x, double y) {
            stage->removeChildren();
            stage->addChild(Bitmap::create(pattern));
            object->setX(x);
            object->setY(y);
            object->setColorTransform(c.ct);
            object->setAlpha(c.alpha);
            object->setBlendMode(c.mode);
            stage->addChild(object);
            return frame();
        };
        auto shape = Shape::create();
        // The fill takes RGB without alpha, so the top byte is masked off; the fill's own alpha
        // stays at its default.
        shape->graphics()->beginFill(COLOR & 0xFFFFFF);
        shape->graphics()->drawRect(0, 0, RW, RH);
        const auto shown = draw(shape, c.x, c.y);
        // Shifted by one pixel up and left to make up for the transparent border, which puts the
        // coloured areas of both pictures in the same place.
        const auto expected = draw(Bitmap::create(raster), c.x - 1, c.y - 1);
        int differing = 0;
        // Allows no tolerance, unlike the tests that compare with computed colours. Counting the
        // differences keeps a failure to one number instead of two dumps of 3072 pixels.
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != expected[i]) ++differing;
        EXPECT_EQ(differing, 0);
        EXPECT_NE(shown, draw(Bitmap::create(pattern), 0, 0)) << "the rectangle shows";
    }
}

TEST_F(RendererTest, ChildrenDrawInIndexOrderAndHiddenOnesNotAtAll)
{
    // Three squares 20 wide start at x 0, 10 and 20, so neighbours overlap by 10. x 15 lies in
    // bottom and middle, x 25 in middle and top, and x 35 in top alone.
    auto bottom = solid(20, 20, 0xFFFF0000);
    auto middle = solid(20, 20, 0xFF00FF00);
    auto top = solid(20, 20, 0xFF0000FF);
    middle->setX(10);
    top->setX(20);
    stage->addChild(bottom);
    stage->addChild(middle);
    stage->addChild(top);
    auto f = frame();
    EXPECT_EQ(pixel(f, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(f, 15, 5), 0xFF00FF00u);
    EXPECT_EQ(pixel(f, 25, 5), 0xFF0000FFu);

    top->setVisible(false);
    // Index 2 is the last place among three children, so bottom now covers middle at x 15. At x 35
    // nothing but the hidden square could show, hence the stage colour.
    stage->setChildIndex(bottom, 2);
    f = frame();
    EXPECT_EQ(pixel(f, 15, 5), 0xFFFF0000u) << "moved to the top";
    EXPECT_EQ(pixel(f, 35, 5), 0xFF000000u) << "hidden";
}

TEST_F(RendererTest, TransformedBitmapCoversItsMappedArea)
{
    // 4 x 2 bitmap scaled by 5, turned 90 degrees clockwise: it covers x in (-10, 0], y in [0, 20) around (30, 10).
    auto data = BitmapData::create(4, 2, true, 0xFFFFFF00);
    // A single red pixel reveals the orientation. Scaled it covers 5 x 5; the quarter turn takes
    // (x, y) to (-y, x), so it lands on stage x 25 to 30, y 10 to 15, which holds (27, 12).
    data->setPixel32(0, 0, 0xFFFF0000);
    auto bmp = Bitmap::create(data);
    bmp->setScaleX(5);
    bmp->setScaleY(5);
    bmp->setRotation(90);
    bmp->setX(30);
    bmp->setY(10);
    stage->addChild(bmp);
    auto f = frame();
    EXPECT_EQ(pixel(f, 27, 12), 0xFFFF0000u) << "the first pixel lands right of the origin after the turn";
    // Lies 8 left of and 15 below the bitmap's origin, which leads back to source pixel (3, 1),
    // one of the yellow ones.
    EXPECT_EQ(pixel(f, 22, 25), 0xFFFFFF00u);
    EXPECT_EQ(pixel(f, 31, 12), 0xFF000000u);
    EXPECT_EQ(pixel(f, 15, 12), 0xFF000000u);
}

// Follows the work counters through a first draw, an idle frame, a move, a pixel change and a new
// drawing, so each kind of change is seen to cost no more than it needs.
TEST_F(RendererTest, AnUnchangedFrameDrawsNothingAndSharedPixelChangesRedraw)
{
    auto data = BitmapData::create(8, 8, true, 0xFFFF0000);
    auto shape = Shape::create();
    shape->graphics()->beginFill(0x00FF00);
    shape->graphics()->drawRect(0, 0, 10, 10);
    shape->setX(20);
    stage->addChild(Bitmap::create(data));
    stage->addChild(shape);
    // The first frame rasterises the shape once and uploads two textures, one for the bitmap and
    // one for the shape's raster.
    ASSERT_TRUE(renderer.renderStage(*stage, W, H));
    EXPECT_EQ(renderer.stats().rasterizations, 1u);
    EXPECT_EQ(renderer.stats().textureUploads, 2u);

    renderer.resetStats();
    // renderStage reports whether it drew; with nothing changed it returns false and the counters
    // stay at zero.
    EXPECT_FALSE(renderer.renderStage(*stage, W, H));
    EXPECT_EQ(renderer.stats().framesDrawn, 0u);
    EXPECT_EQ(renderer.stats().rasterizations, 0u);
    EXPECT_EQ(renderer.stats().textureUploads, 0u);

    // Moving an object redraws but neither rasterises nor uploads again.
    shape->setX(30);
    // The counters were not reset after the idle frame, but that frame left them at zero, so the
    // zeros below describe the move alone.
    EXPECT_TRUE(renderer.renderStage(*stage, W, H));
    EXPECT_EQ(renderer.stats().rasterizations, 0u);
    EXPECT_EQ(renderer.stats().textureUploads, 0u);

    // Pixels of shared bitmap data changed behind the display list's back still show.
    renderer.resetStats();
    // No setter of a display object is called here, so the renderer has to notice the change from
    // the bitmap data itself. One upload follows, since the shape's texture is still good.
    data->setPixel32(1, 1, 0xFF0000FF);
    EXPECT_TRUE(renderer.renderStage(*stage, W, H));
    EXPECT_EQ(renderer.stats().textureUploads, 1u);
    EXPECT_EQ(renderer.readPixels(1, 1, 1, 1).at(0), 0xFF0000FFu);

    // A new drawing rasterises once.
    renderer.resetStats();
    // Adds to the drawing instead of replacing it: a blue 4 x 4 on top of the green 10 x 10. The
    // shape is at x 30, so (31, 1) falls in the blue part.
    shape->graphics()->beginFill(0x0000FF);
    shape->graphics()->drawRect(0, 0, 4, 4);
    EXPECT_TRUE(renderer.renderStage(*stage, W, H));
    EXPECT_EQ(renderer.stats().rasterizations, 1u);
    EXPECT_EQ(renderer.readPixels(31, 1, 1, 1).at(0), 0xFF0000FFu);

    // A new size redraws.
    EXPECT_TRUE(renderer.renderStage(*stage, W - 1, H));
}

// If the 4 x 3 drawing were rasterised at its own size and then enlarged, interpolation could
// soften its edges. Comparing every pixel exactly rules that out.
TEST_F(RendererTest, VectorDrawingIsRasterisedAtItsDisplayedScale)
{
    auto sprite = Sprite::create();
    sprite->graphics()->beginFill(0xFF8000);
    sprite->graphics()->drawRect(0, 0, 4, 3);
    sprite->setScaleX(5);
    sprite->setScaleY(4);
    sprite->setX(10);
    sprite->setY(10);
    stage->addChild(sprite);
    auto f = frame();
    // 20 x 12 pixels, edges crisp at whole pixels.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            bool inside = x >= 10 && x < 30 && y >= 10 && y < 22;
            // Stops at the first wrong pixel, since a misplaced edge would otherwise report a
            // failure for each pixel it touches.
            ASSERT_EQ(pixel(f, x, y), inside ? 0xFFFF8000u : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(RendererTest, ScrollRectangleShiftsAndClipsItsContent)
{
    auto panel = Sprite::create();
    panel->setX(10);
    panel->setY(10);
    // Local x 5 to 25 and y 0 to 10 show, with the rectangle's corner placed at the panel's
    // position. The visible area is therefore stage x 10 to 30, y 10 to 20.
    panel->setScrollRect(Rectangle(5, 0, 20, 10));
    auto inside = solid(30, 30, 0xFF00FF00);
    panel->addChild(inside);
    auto away = solid(5, 5, 0xFFFF0000);
    // Starts far to the right of the rectangle's end at local x 25, so none of it may show.
    away->setX(150);
    panel->addChild(away);
    stage->addChild(panel);
    auto f = frame();
    EXPECT_EQ(pixel(f, 10, 10), 0xFF00FF00u);
    EXPECT_EQ(pixel(f, 29, 19), 0xFF00FF00u);
    EXPECT_EQ(pixel(f, 30, 15), 0xFF000000u) << "right of the rectangle";
    EXPECT_EQ(pixel(f, 15, 20), 0xFF000000u) << "below the rectangle";
    EXPECT_EQ(pixel(f, 9, 15), 0xFF000000u);

    // Nested clips intersect.
    auto inner = Sprite::create();
    // Taller than the outer rectangle on purpose. The inner clip limits x to 12 to 16 on the
    // stage, while the outer one still cuts the blue at y 20.
    inner->setScrollRect(Rectangle(0, 0, 4, 40));
    inner->addChild(solid(40, 40, 0xFF0000FF));
    inner->setX(7); // shows at 10 + 7 - 5 = 12 on the stage
    panel->addChild(inner);
    f = frame();
    EXPECT_EQ(pixel(f, 11, 12), 0xFF00FF00u);
    EXPECT_EQ(pixel(f, 12, 12), 0xFF0000FFu);
    EXPECT_EQ(pixel(f, 15, 19), 0xFF0000FFu);
    EXPECT_EQ(pixel(f, 16, 12), 0xFF00FF00u) << "right of the inner clip";
    EXPECT_EQ(pixel(f, 12, 20), 0xFF000000u) << "the outer clip still holds";
}

// Checks a mask by its corner pixels, just inside and just outside, and then takes it away.
TEST_F(RendererTest, MaskClipsToItsRectangleAndIsNotDrawn)
{
    auto holder = Sprite::create();
    holder->setX(8);
    holder->addChild(solid(40, 40, 0xFFFFFFFF));
    auto mask = Shape::create();
    mask->graphics()->beginFill(0xFF0000);
    mask->graphics()->drawRect(0, 0, 16, 12);
    // In the holder's space the mask is at (4, 2), so with the holder at x 8 it leaves stage x 12
    // to 28, y 2 to 14 visible. (12, 2) and (27, 13) are the first and last pixels inside.
    mask->setX(4);
    mask->setY(2);
    holder->addChild(mask);
    // The mask remains a child of the holder, but while it serves as mask its red fill isn't
    // drawn; the pixels inside stay white.
    holder->setMask(mask);
    stage->addChild(holder);
    auto f = frame();
    EXPECT_EQ(pixel(f, 12, 2), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(f, 27, 13), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(f, 28, 13), 0xFF000000u);
    EXPECT_EQ(pixel(f, 12, 14), 0xFF000000u);
    EXPECT_EQ(pixel(f, 10, 5), 0xFF000000u);

    // Null ends the masking. The shape is then an ordinary child above the white square, so its
    // red appears at (14, 4).
    holder->setMask(nullptr);
    f = frame();
    EXPECT_EQ(pixel(f, 10, 30), 0xFFFFFFFFu) << "no clip any more";
    EXPECT_EQ(pixel(f, 14, 4), 0xFFFF0000u) << "the former mask is drawn again";
}

TEST_F(RendererTest, BitmapsBeyondTheTextureLimitAreSplitSeamlessly)
{
    // Has to come before the first draw. A 40 x 30 bitmap can't fit in a 16 x 16 texture and needs
    // at least three pieces across and two down.
    renderer.setMaxTextureSize(16);
    auto data = BitmapData::create(40, 30, true, 0);
    for (int y = 0; y < 30; ++y) {
        // Red follows x and blue follows y, at most 234 and 232, so each pixel is unique and a
        // piece that is swapped, shifted or blended at a seam is caught by the exact comparison.
        for (int x = 0; x < 40; ++x) data->setPixel32(x, y, 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 8));
    }
    auto bmp = Bitmap::create(data);
    bmp->setX(3);
    bmp->setY(5);
    stage->addChild(bmp);
    auto f = frame();
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) ASSERT_EQ(pixel(f, x + 3, y + 5), data->getPixel32(x, y)) << x << "," << y;
    }
}

TEST_F(RendererTest, DropShadowFallsAlongItsAngleUnderTheObject)
{
    struct Case {
        const char* name;
        // Degrees, with y pointing down: 0 is right, 90 is down and -135 is up and to the left.
        double angle;
        int dx;
        int dy;
    };
    const Case cases[] = {{"down", 90, 0, 6}, {"right", 0, 6, 0}, {"up-left", -135, -4, -4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage->removeChildren();
        auto box = solid(10, 10, 0xFFFFFFFF);
        box->setX(25);
        box->setY(18);
        // The filter takes a length, so it is derived from the expected offset: (-4, -4) gives
        // 5.66, and at -135 degrees that is 4 pixels back along each axis.
        double distance = std::hypot(c.dx, c.dy);
        // With no blur and a strength of 1 the shadow is a hard-edged red copy of the box, so a
        // single pixel is enough to find it.
        box->setFilters({std::make_shared<DropShadowFilter>(distance, c.angle, 0xFF0000, 1, 0, 0, 1, 1)});
        stage->addChild(box);
        auto f = frame();
        EXPECT_EQ(pixel(f, 30, 23), 0xFFFFFFFFu) << "the object stays on top";
        // A point just outside the box on the shadow side is red, the opposite side stays black.
        int sx = 30 + (c.dx > 0 ? 7 : c.dx < 0 ? -8 : 0);
        // The box spans x 25 to 35, y 18 to 28. For the downward shadow the probe is at y 30,
        // below the box but inside the shadow, which reaches y 34.
        int sy = 23 + (c.dy > 0 ? 7 : c.dy < 0 ? -8 : 0);
        EXPECT_LE(channelDistance(pixel(f, sx, sy), 0xFFFF0000), 2) << std::hex << pixel(f, sx, sy);
        // Mirrors the probe through the centre. For the downward shadow it lands at y 16, above
        // the box, where no red may appear.
        int ox = 30 - (c.dx > 0 ? 7 : c.dx < 0 ? -8 : 0);
        int oy = 23 - (c.dy > 0 ? 7 : c.dy < 0 ? -8 : 0);
        EXPECT_EQ(pixel(f, ox, oy), 0xFF000000u);
    }
}

// Counts filter passes while changing first something outside the filtered sprite and then
// something inside it.
TEST_F(RendererTest, FilterResultsAreKeptUntilTheFilteredSubtreeChanges)
{
    auto holder = Sprite::create();
    auto content = solid(10, 10, 0xFFFFFFFF);
    holder->addChild(content);
    holder->setX(20);
    holder->setY(10);
    // The box starts at x 20, so the probe at x 18 is two pixels into the glow and the one at x 12
    // lies eight pixels away, beyond its reach.
    holder->setFilters({std::make_shared<GlowFilter>(0x00FF00, 1, 4, 4, 2, 1)});
    auto other = solid(4, 4, 0xFF0000FF);
    stage->addChild(holder);
    stage->addChild(other);
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 1u);
    // Draws again with nothing changed and still returns the full picture, because the pixels are
    // read back whether or not a new frame was drawn.
    auto f = frame();
    EXPECT_GT(channel(pixel(f, 18, 15), 8), 100u) << "glow left of the box: " << std::hex << pixel(f, 18, 15);
    EXPECT_EQ(pixel(f, 12, 15), 0xFF000000u) << "beyond the glow";

    renderer.resetStats();
    // Forces a redraw without touching the holder. framesDrawn proves that the frame really was
    // drawn, so zero passes means the result was reused.
    other->setX(40);
    frame();
    EXPECT_EQ(renderer.stats().framesDrawn, 1u);
    EXPECT_EQ(renderer.stats().filterPasses, 0u) << "an unrelated change reuses the glow";

    // The counters have not been reset since the move, which made no pass, so the 1 expected below
    // belongs to this change. The content is a child of the filtered sprite, so the kept result no
    // longer fits.
    content->setAlpha(0.5);
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 1u) << "a change inside recomputes it";

    holder->setFilters({});
    f = frame();
    EXPECT_EQ(pixel(f, 18, 15), 0xFF000000u) << "an empty list removes the glow";
}

// The filter has to work on the content after the scroll rectangle has cut it, but its own output
// may reach past that rectangle.
TEST_F(RendererTest, ShadowOfAScrolledPanelFallsOutsideItsRectangle)
{
    auto panel = Sprite::create();
    panel->setX(10);
    panel->setY(10);
    panel->addChild(solid(60, 60, 0xFFFFFFFF));
    // Cuts the 60 x 60 content to stage x 10 to 30. The shadow, 4 to the right, ends at x 34, so x
    // 31 is red and x 36 black; a shadow of the uncut content would still cover x 36.
    panel->setScrollRect(Rectangle(0, 0, 20, 20));
    panel->setFilters({std::make_shared<DropShadowFilter>(4, 0, 0xFF0000, 1, 0, 0, 1, 1)});
    stage->addChild(panel);
    auto f = frame();
    EXPECT_EQ(pixel(f, 29, 15), 0xFFFFFFFFu);
    EXPECT_LE(channelDistance(pixel(f, 31, 15), 0xFFFF0000), 2) << "shadow of the cut content";
    EXPECT_EQ(pixel(f, 36, 15), 0xFF000000u) << "nothing of the content beyond the rectangle";
    EXPECT_EQ(pixel(f, 15, 32), 0xFF000000u);
}

// The box spans x 20 to 32 and its shadow x 22 to 34. The centre probe at x 26 lies in both, and
// the one at x 32 is the first column past the box.
TEST_F(RendererTest, KnockoutAndHideObjectLeaveOnlyTheShadow)
{
    struct Case {
        const char* name;
        bool inner;
        bool knockout;
        bool hide;
        uint32_t centre; // inside the box
        uint32_t outside; // in the shadow next to the box
    };
    // Knockout clears the box's area and leaves the shadow's rim. Hiding the object keeps the
    // whole shadow, so the centre is red. The inner shadow stays within the box, so the pixel
    // beside it is black.
    const Case cases[] = {
        {"knockout", false, true, false, 0xFF000000, 0xFFFF0000},
        {"hide object", false, false, true, 0xFFFF0000, 0xFFFF0000},
        {"inner", true, false, false, 0xFFFFFFFF, 0xFF000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage->removeChildren();
        auto box = solid(12, 12, 0xFFFFFFFF);
        box->setX(20);
        box->setY(10);
        box->setFilters(
            {std::make_shared<DropShadowFilter>(2, 0, 0xFF0000, 1, 0, 0, 1, 1, c.inner, c.knockout, c.hide)});
        stage->addChild(box);
        auto f = frame();
        EXPECT_LE(channelDistance(pixel(f, 26, 16), c.centre), 2) << std::hex << pixel(f, 26, 16);
        EXPECT_LE(channelDistance(pixel(f, 32, 16), c.outside), 2) << std::hex << pixel(f, 32, 16);
        // An inner shadow cast 2 to the right darkens the two leftmost columns of the box, x 20
        // and 21, which the table's centre and outside probes don't reach.
        if (c.inner) {
            EXPECT_LE(channelDistance(pixel(f, 20, 16), 0xFFFF0000), 2) << "the inner shadow shows at the left edge";
        }
    }
}

// The picture of a degenerate object isn't checked. What counts is that drawing it returns and
// that the same renderer then draws a plain square correctly.
TEST_F(RendererTest, DegenerateObjectsDrawNothingAndBreakNothing)
{
    using Setup = std::function<void(Sprite&)>;
    struct Case {
        const char* name;
        // Runs on a sprite that already has a white 10 x 10 fill and before it joins the stage, so
        // there is ordinary content for the odd value to act on.
        Setup setup;
    };
    const double nan = std::nan("");
    const double huge = 1e300;
    const Case cases[] = {
        {"position not a number", [&](Sprite& s) { s.setX(nan); }},
        {"position far away", [&](Sprite& s) { s.setX(huge); }},
        {"scale zero", [](Sprite& s) { s.setScaleX(0); }},
        {"scale enormous", [&](Sprite& s) { s.setScaleY(1e12); }},
        {"empty bitmap", [](Sprite& s) { s.addChild(Bitmap::create(BitmapData::create(0, 0))); }},
        {"scroll rectangle of no size", [](Sprite& s) { s.setScrollRect(Rectangle(0, 0, 0, 0)); }},
        {"mask with nothing drawn",
         [](Sprite& s) {
             // The mask has no drawing, so its bounds are empty and there is no area for the
             // sprite to show through.
             auto mask = Shape::create();
             s.addChild(mask);
             s.setMask(mask);
         }},
        {"filters with wild values",
         [&](Sprite& s) {
             // Not-a-number, enormous and negative values are mixed over two filters in one list,
             // so sizes derived from them have to be bounded before any buffer is made.
             s.setFilters({std::make_shared<DropShadowFilter>(nan, huge, 0, nan, huge, -5, huge, 1000),
                           std::make_shared<GlowFilter>(0xFF0000, 1, nan, huge, nan, -3)});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage->removeChildren();
        auto sprite = Sprite::create();
        sprite->graphics()->beginFill(0xFFFFFF);
        sprite->graphics()->drawRect(0, 0, 10, 10);
        c.setup(*sprite);
        stage->addChild(sprite);
        // The result is dropped on purpose: this frame exists to put the renderer through the odd
        // values before the normal frame below.
        frame();
        // The renderer still draws an ordinary object afterwards.
        stage->removeChildren();
        stage->addChild(solid(4, 4, 0xFF00FF00));
        auto f = frame();
        EXPECT_EQ(pixel(f, 1, 1), 0xFF00FF00u);
        EXPECT_EQ(pixel(f, 20, 20), 0xFF000000u);
    }
    // A frame without width can't be drawn, so the call reports false.
    EXPECT_FALSE(renderer.renderStage(*stage, 0, 10));
    EXPECT_TRUE(renderer.readPixels(W, 0, 5, 5).empty()) << "outside the frame";
    // Reading starts at x 62 of 64, so two of the five requested columns exist; the result shrinks
    // to those and is not padded.
    EXPECT_EQ(renderer.readPixels(W - 2, 0, 5, 1).size(), 2u) << "clipped to the frame";
}

// Shows one part of a bitmap, as text fields and sprite sheets do.
class BitmapPart : public DisplayObject {
public:
    BitmapPart(std::shared_ptr<BitmapData> data, Rectangle part) : _data(std::move(data)), _part(part) { }
    // Called while the stage is drawn. The part is handed over by address, and the object holds it
    // as a member, so it stays valid for the call.
    void renderContent(Renderer& renderer, const RenderState& state) override
    {
        renderer.drawBitmapData(*_data, &_part, state, false);
    }

private:
    // Shared ownership keeps the pixels alive for as long as the object can be drawn, even when
    // the creator lets go of them.
    std::shared_ptr<BitmapData> _data;
    // In pixels of the bitmap, not of the stage; its top left corner is shown at the object's
    // origin.
    Rectangle _part;
};

TEST_F(RendererTest, PartOfABitmapShowsAtTheOriginAcrossTexturePieces)
{
    // The part is 10 x 12, larger than one 8 x 8 texture in both directions, so it has to be put
    // together from several pieces, some of them used in part.
    renderer.setMaxTextureSize(8);
    auto data = BitmapData::create(20, 20, true, 0);
    for (int y = 0; y < 20; ++y) {
        // x * 12 and y * 12 reach 228, so each pixel has its own colour and a wrong offset into a
        // piece shows.
        for (int x = 0; x < 20; ++x) data->setPixel32(x, y, 0xFF000000u | uint32_t(x * 12) << 16 | uint32_t(y * 12));
    }
    auto part = std::make_shared<BitmapPart>(data, Rectangle(5, 6, 10, 12));
    part->setX(30);
    part->setY(2);
    stage->addChild(part);
    auto f = frame();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(pixel(f, 30 + x, 2 + y), data->getPixel32(5 + x, 6 + y)) << x << "," << y;
    }
    // The part ends at x 30 + 10 and y 2 + 12, so these two points are just past its right and
    // bottom edges, where more of the bitmap would appear if it weren't cut.
    EXPECT_EQ(pixel(f, 40, 5), 0xFF000000u);
    EXPECT_EQ(pixel(f, 35, 14), 0xFF000000u);
}

// Two 4 x 4 tiles side by side: id 0 red, id 1 green.
TilesetPtr twoTiles()
{
    // Starts all red; the next line paints the right half green. The order of the rectangles in
    // the list gives the ids.
    auto data = BitmapData::create(8, 4, true, 0xFFFF0000);
    data->fillRect(Rectangle(4, 0, 4, 4), 0xFF00FF00);
    return Tileset::create(data, {Rectangle(0, 0, 4, 4), Rectangle(4, 0, 4, 4)});
}

TEST_F(RendererTest, TilesOfOneTilesetDrawInOneCallAndAreCutToTheMap)
{
    // At (4, 4) the map covers stage x 4 to 44, y 4 to 24, and tiles must not draw beyond that.
    auto map = Tilemap::create(40, 20, twoTiles(), false);
    // Fills 10 columns and 5 rows with 40 layers. Ten is even, so the id follows the column: even
    // columns are red in every layer and odd ones green, whatever the stacking order.
    for (int i = 0; i < 2000; ++i) map->addTile(Tile::create(i % 2, (i % 10) * 4, (i / 10) % 5 * 4));
    map->addTile(Tile::create(1, 38, 0)); // half outside the map
    map->setX(4);
    map->setY(4);
    stage->addChild(map);
    renderer.resetStats();
    auto f = frame();
    // The tiles share one texture and blend mode, so they go out as one batch. Each tile counts as
    // one quad, including the one cut by the edge: 2000 + 1.
    EXPECT_EQ(renderer.stats().drawCalls, 1u);
    EXPECT_EQ(renderer.stats().quads, 2001u);
    EXPECT_EQ(pixel(f, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(f, 9, 5), 0xFF00FF00u);
    // Map x 39, the last column inside. Both the green ninth column and the tile at x 38 cover it,
    // and that tile would reach stage x 46 without the cut.
    EXPECT_EQ(pixel(f, 43, 5), 0xFF00FF00u);
    EXPECT_EQ(pixel(f, 44, 5), 0xFF000000u) << "cut at the map's width";
    EXPECT_EQ(pixel(f, 5, 24), 0xFF000000u);
}

TEST_F(RendererTest, TilesCarryTheirOwnTransformColourAndBlendMode)
{
    // A grey backdrop instead of black lets the additive and the half-transparent tile show what
    // they do with the colour beneath.
    stage->addChild(solid(W, H, 0xFF404040));
    auto set = twoTiles();
    auto map = Tilemap::create(W, H, set, false);
    auto turned = Tile::create(0, 20, 10, 2, 1, 90); // 4 x 4 -> 8 wide, then a quarter turn: 4 wide, 8 tall
    map->addTile(turned);
    auto tinted = Tile::create(1, 30, 10);
    // Red is multiplied by 0 and raised by 128 while green is kept, so the green tile shows as
    // 0x80FF00.
    tinted->setColorTransform(ColorTransform(0, 1, 1, 1, 128, 0, 0, 0));
    map->addTile(tinted);
    auto added = Tile::create(0, 40, 10);
    // Red added to the grey 0x404040 clamps at 0xFF in red and leaves 0x40 in green and blue.
    added->setBlendMode(BlendMode::ADD);
    map->addTile(added);
    auto faint = Tile::create(1, 50, 10);
    // Half green over 0x404040 gives red and blue 32 and green (255 + 64) / 2, about 160:
    // 0x20A020.
    faint->setAlpha(0.5);
    map->addTile(faint);
    auto mirrored = Tile::create(0, 10, 30, -1, 1);
    // The origin is the point that scaling turns about. The tile spans -2 to 2 around it and lands
    // on x 8 to 12; with an origin of 0 the mirrored tile would cover 6 to 10.
    mirrored->setOriginX(2);
    map->addTile(mirrored);
    stage->addChild(map);
    auto f = frame();
    EXPECT_EQ(pixel(f, 17, 17), 0xFFFF0000u) << "turned tile spans x 16..20, y 10..18";
    EXPECT_EQ(pixel(f, 21, 12), 0xFF404040u);
    EXPECT_EQ(pixel(f, 17, 9), 0xFF404040u);
    EXPECT_LE(channelDistance(pixel(f, 31, 11), 0xFF80FF00), 1) << std::hex << pixel(f, 31, 11);
    EXPECT_LE(channelDistance(pixel(f, 41, 11), 0xFFFF4040), 1) << std::hex << pixel(f, 41, 11);
    EXPECT_LE(channelDistance(pixel(f, 51, 11), 0xFF20A020), 1) << std::hex << pixel(f, 51, 11);
    EXPECT_EQ(pixel(f, 11, 31), 0xFFFF0000u) << "mirrored about its origin: x 8..12";
    EXPECT_EQ(pixel(f, 8, 31), 0xFFFF0000u);
    EXPECT_EQ(pixel(f, 12, 31), 0xFF404040u);

    // Changing one tile redraws; changing the tile set's pixels redraws without touching any tile.
    EXPECT_FALSE(renderer.renderStage(*stage, W, H));
    // Both the renderer and the tiles reach these pixels through the tile set, so the turned tile,
    // id 0, changes from red to blue with no call on the tile or the map.
    set->bitmapData()->fillRect(Rectangle(0, 0, 4, 4), 0xFF0000FF);
    f = frame();
    EXPECT_EQ(pixel(f, 17, 17), 0xFF0000FFu);
}

// Uses the same fixture, whose SetUp makes the GL context current, though these tests draw into
// bitmap data and don't use its stage.
class RenderToBitmapTest : public rendertest::RenderFixture { };

TEST_F(RenderToBitmapTest, StrokesDrawnScaledKeepExactColours)
{
    // Thick strokes of an id colour drawn at a fifth of their size: every pixel is either the background or the
    // id, never a blend of both.
    auto links = Sprite::create();
    links->graphics()->lineStyle(16, 0x0000A7);
    links->graphics()->moveTo(10, 10);
    links->graphics()->lineTo(300, 180);
    links->graphics()->lineStyle(16, 0x0000A8);
    links->graphics()->moveTo(20, 200);
    links->graphics()->curveTo(150, 0, 310, 220);
    // The opaque green background shares no channel value with the ids, so a blended edge pixel
    // would differ from each of the three allowed colours.
    auto map = BitmapData::create(64, 48, true, 0xFF00FF00);
    Matrix scale;
    // At a fifth of its size a stroke of 16 is 3.2 pixels wide, so its edges fall between pixels,
    // where smoothing would mix colours.
    scale.scale(0.2, 0.2);
    ASSERT_TRUE(renderToBitmap(*map, *links, &scale, nullptr, BlendMode::NORMAL, nullptr, false));
    int ids = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint32_t p = map->getPixel32(x, y);
            ASSERT_TRUE(p == 0xFF00FF00u || p == 0xFF0000A7u || p == 0xFF0000A8u) << x << "," << y << std::hex << p;
            if (p != 0xFF00FF00u) ++ids;
        }
    }
    // Guards against an empty drawing, which would pass the colour check above with the background
    // alone.
    EXPECT_GT(ids, 50);
    // At x 60 the first line is at y 10 + 50 x 170 / 290, about 39. Scaled and cut to whole
    // numbers this is pixel (12, 7). getPixel leaves out the alpha.
    EXPECT_EQ(map->getPixel(int(60 * 0.2), int(39 * 0.2)), 0x0000A7u) << "on the first line";
}

TEST_F(RenderToBitmapTest, UntouchedPixelsKeepTheirExactValues)
{
    auto target = BitmapData::create(16, 16, true, 0x00FFFFFF);
    // Fails if the target goes through premultiplied 8-bit colour: red 0x12 is 18, and 18 x 64 /
    // 255 rounds to 5, which turns back into 20. Transparent white would lose its colour
    // altogether.
    target->setPixel32(15, 15, 0x40123456);
    auto dot = solid(2, 2, 0xFFFF0000);
    dot->setX(30); // the source's own transform is replaced by the matrix
    // Without a matrix the dot is drawn at the target's origin and covers (0, 0) to (1, 1),
    // although its own x is 30.
    ASSERT_TRUE(renderToBitmap(*target, *dot, nullptr, nullptr, BlendMode::NORMAL, nullptr, false));
    EXPECT_EQ(target->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(1, 1), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(2, 2), 0x00FFFFFFu) << "transparent white keeps its colour";
    EXPECT_EQ(target->getPixel32(15, 15), 0x40123456u) << "translucent pixels keep their precision";
}

TEST_F(RenderToBitmapTest, MatrixColourTransformClipAndHiddenChildrenAreHonoured)
{
    auto root = Sprite::create();
    auto shown = solid(4, 4, 0xFF808080);
    auto hidden = solid(4, 4, 0xFFFFFFFF);
    // Were it drawn, the matrix would place it at target x 6 to 10, which is why (6, 2) is probed
    // at the end.
    hidden->setX(4);
    hidden->setVisible(false);
    root->addChild(shown);
    root->addChild(hidden);
    auto target = BitmapData::create(16, 16, false, 0xFF000000);
    Matrix m(1, 0, 0, 1, 2, 2);
    // Doubles red and removes green and blue: 0x80 becomes 256, clamped to 255, so grey turns into
    // pure red.
    ColorTransform redOnly(2, 0, 0);
    // Given in target pixels, after the matrix. The shown square lands on x 2 to 6 and the clip
    // keeps x 2 and 3.
    Rectangle clip(0, 0, 4, 16);
    ASSERT_TRUE(renderToBitmap(*target, *root, &m, &redOnly, BlendMode::NORMAL, &clip, false));
    EXPECT_EQ(target->getPixel32(2, 2), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(3, 5), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(4, 2), 0xFF000000u) << "clipped";
    EXPECT_EQ(target->getPixel32(1, 1), 0xFF000000u);

    // Blend mode of the whole drawing.
    ASSERT_TRUE(renderToBitmap(*target, *root, &m, nullptr, BlendMode::ADD, nullptr, false));
    // The second drawing goes on top of the first, as the target isn't cleared in between: red
    // 0xFF0000 plus grey 0x808080 clamps to 0xFF8080.
    EXPECT_EQ(target->getPixel32(2, 2), 0xFFFF8080u);
    EXPECT_EQ(target->getPixel32(6, 2), 0xFF000000u) << "the hidden child stays hidden";
}

TEST_F(RenderToBitmapTest, WorksWithoutACurrentGlContext)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    // Releases the context that SetUp made current. The assertion after it confirms the starting
    // condition, without which the test would prove nothing.
    SDL_GL_MakeCurrent(window, nullptr);
    ASSERT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    auto target = BitmapData::create(4, 4, true, 0);
    auto dot = solid(1, 1, 0xFF00FF00);
    EXPECT_TRUE(renderToBitmap(*target, *dot, nullptr, nullptr, BlendMode::NORMAL, nullptr, false));
    EXPECT_EQ(target->getPixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(target->getPixel32(1, 0), 0u);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << "no context is left current behind the caller";
    // The fixture's renderer is destroyed after the test body, so the shared context is made
    // current again before the test ends.
    context()->makeCurrent();
}

// A target of 0 x 0 has no pixel to draw on; the call reports this by returning false.
TEST_F(RenderToBitmapTest, EmptyTargetDrawsNothing)
{
    auto empty = BitmapData::create(0, 0);
    auto dot = solid(1, 1, 0xFF00FF00);
    EXPECT_FALSE(renderToBitmap(*empty, *dot, nullptr, nullptr, BlendMode::NORMAL, nullptr, false));
}

} // namespace
