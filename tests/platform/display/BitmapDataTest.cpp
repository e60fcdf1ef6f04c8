/*
 * Checks BitmapData pixel by pixel: construction, reads and writes, fills, copies, drawing with
 * matrices and blend modes, scrolling, and PNG and JPEG coding. Many tests describe bitmaps as
 * small text pictures, one letter per pixel: pp::make builds a bitmap from rows, and pp::read
 * turns one back into rows joined by "|" for comparison. Where exact colours matter the tests
 * compare packed ARGB values instead, with a tolerance where blending or lossy coding rounds. Two
 * rules recur throughout: areas are clipped to the bitmap, and an opaque bitmap keeps alpha 0xFF
 * whatever is written to it.
 */
#include "platform/display/BitmapData.h"

#include "platform/display/Graphics.h"
#include "platform/display/PixelPicture.h"
#include "platform/display/Shape.h"
#include "support/LogCapture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using platform::display::BitmapData;
using platform::display::BlendMode;
using platform::geom::ColorTransform;
using platform::geom::Matrix;
using platform::geom::Point;
using platform::geom::Rectangle;
namespace pp = pixelpicture;

TEST(BitmapDataTest, ConstructionSizesFillsAndOpacity)
{
    struct Case {
        int w, h;
        bool transparent;
        uint32_t fill;
        int expectW, expectH;
        uint32_t expectPixel;
    };
    // One bad dimension empties the whole bitmap: 0 by 5 and -3 by 4 both report 0 by 0, not a
    // bitmap with one valid side. Reading pixel (0, 0) then yields 0 rather than the fill colour.
    const Case cases[] = {
        {3, 2, true, 0x00000000, 3, 2, 0x00000000},
        {3, 2, true, 0x00FFFFFF, 3, 2, 0x00FFFFFF}, // RGB of a transparent fill is kept
        {1, 1, true, 0xFF00FF00, 1, 1, 0xFF00FF00},
        {2, 2, false, 0x00FFFFFF, 2, 2, 0xFFFFFFFF}, // opaque bitmaps force alpha
        {2, 2, false, 0x00123456, 2, 2, 0xFF123456},
        {0, 0, true, 0xFFFFFFFF, 0, 0, 0},
        {0, 5, true, 0xFFFFFFFF, 0, 0, 0},
        {-3, 4, true, 0xFFFFFFFF, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " transparent " << c.transparent);
        BitmapData bmd(c.w, c.h, c.transparent, c.fill);
        EXPECT_EQ(bmd.width(), c.expectW);
        EXPECT_EQ(bmd.height(), c.expectH);
        EXPECT_EQ(bmd.getPixel32(0, 0), c.expectPixel);
        EXPECT_EQ(bmd.rect(), Rectangle(0, 0, c.expectW, c.expectH));
    }
}

TEST(BitmapDataTest, EmptyBitmapIgnoresEveryOperation)
{
    // An empty bitmap must take the same calls as a real one, as target and as source. The real
    // bitmap is read last to show that nothing empty disturbed it.
    auto empty = BitmapData::create(0, 0);
    auto other = pp::make({"RG", "BW"});
    empty->setPixel32(0, 0, 0xFFFFFFFF);
    empty->fillRect(Rectangle(0, 0, 10, 10), 0xFFFF0000);
    empty->floodFill(0, 0, 0xFFFF0000);
    empty->copyPixels(*other, other->rect(), Point(0, 0));
    empty->draw(*other);
    empty->scroll(1, 1);
    empty->colorTransform(Rectangle(0, 0, 1, 1), ColorTransform(0, 0, 0));
    EXPECT_EQ(empty->getPixel32(0, 0), 0u);
    EXPECT_EQ(empty->getColorBoundsRect(0, 0, true), Rectangle());
    EXPECT_EQ(empty->clone()->width(), 0);
    // Drawing an empty source onto a real bitmap leaves it alone.
    other->draw(*empty);
    other->copyPixels(*empty, Rectangle(0, 0, 5, 5), Point(0, 0));
    EXPECT_EQ(pp::read(*other), "RG|BW");
}

TEST(BitmapDataTest, PixelReadsAndWritesInsideAndOutside)
{
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{0, 0, true}, {2, 1, true}, {-1, 0, false}, {0, -1, false}, {3, 0, false}, {0, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        // A new bitmap for each case, so the search for non-zero pixels below sees this write
        // alone. It would catch an outside write landing elsewhere: with plain row arithmetic, (3,
        // 0) in a bitmap three wide is index 3, which is pixel (0, 1).
        BitmapData bmd(3, 2, true, 0);
        bmd.setPixel32(c.x, c.y, 0x80123456);
        EXPECT_EQ(bmd.getPixel32(c.x, c.y), c.inside ? 0x80123456u : 0u);
        EXPECT_EQ(bmd.getPixel(c.x, c.y), c.inside ? 0x123456u : 0u);
        EXPECT_EQ(bmd.getColorBoundsRect(0xFFFFFFFF, 0, false).isEmpty(), !c.inside);
    }
    BitmapData bmd(2, 1, true, 0x40000000);
    // The 0xFF in the top byte of the argument is dropped and the stored 0x40 stays.
    bmd.setPixel(0, 0, 0xFFABCDEF); // keeps the pixel's alpha
    EXPECT_EQ(bmd.getPixel32(0, 0), 0x40ABCDEFu);
    BitmapData opaque(1, 1, false, 0);
    opaque.setPixel32(0, 0, 0x00112233);
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF112233u);
}

TEST(BitmapDataTest, FillRectIsClippedAndReplacesAlpha)
{
    struct Case {
        const char* name;
        Rectangle rect;
        uint32_t color;
        std::vector<std::string> expect;
    };
    // Clipping keeps the part that overlaps. The rectangle at (-2, -2) with size 3 covers x and y
    // from -2 to 0, so a single corner pixel turns green. Zero and negative sizes fill nothing; a
    // negative width is not flipped into a positive one.
    const Case cases[] = {
        {"inside", Rectangle(1, 1, 2, 1), 0xFF0000FF, {"RRRR", "RBBR", "RRRR"}},
        {"over the top-left corner", Rectangle(-2, -2, 3, 3), 0xFF00FF00, {"GRRR", "RRRR", "RRRR"}},
        {"larger than the bitmap", Rectangle(-5, -5, 50, 50), 0x00000000, {"....", "....", "...."}},
        {"transparent replaces, no blending", Rectangle(3, 2, 1, 1), 0x80FF0000, {"RRRR", "RRRR", "RRRr"}},
        {"outside", Rectangle(4, 0, 2, 2), 0xFF0000FF, {"RRRR", "RRRR", "RRRR"}},
        {"zero width", Rectangle(1, 1, 0, 2), 0xFF0000FF, {"RRRR", "RRRR", "RRRR"}},
        {"negative width", Rectangle(2, 1, -1, 1), 0xFF0000FF, {"RRRR", "RRRR", "RRRR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapData bmd(4, 3, true, 0xFFFF0000);
        bmd.fillRect(c.rect, c.color);
        EXPECT_EQ(pp::read(bmd), pp::join(c.expect));
    }
}

TEST(BitmapDataTest, FloodFillRecoloursTheFourConnectedExactRegion)
{
    struct Case {
        const char* name;
        std::vector<std::string> start;
        int x, y;
        char color;
        std::vector<std::string> expect;
    };
    // Matching uses the full 32-bit colour, alpha included, so "r" and "R" are different regions
    // although both are red. The spiral makes the fill go right, down, left, up and right again,
    // which a fill that scans in one direction would not complete.
    const Case cases[] = {
        {"bounded region", {"RRKR", "RKKR", "KKRR"}, 0, 0, 'B', {"BBKR", "BKKR", "KKRR"}},
        {"diagonals do not connect", {"RK", "KR"}, 0, 0, 'B', {"BK", "KR"}},
        {"wraps around a wall", {"RRR", "RKR", "RRR"}, 2, 2, 'G', {"GGG", "GKG", "GGG"}},
        {"transparent region", {"..R", ".RR", "R.."}, 0, 0, 'G', {"GGR", "GRR", "R.."}},
        {"alpha differs: not the same colour", {"rR", "RR"}, 1, 1, 'B', {"rB", "BB"}},
        {"start already has the colour", {"BR", "RR"}, 0, 0, 'B', {"BR", "RR"}},
        {"negative start", {"RR", "RR"}, -1, 0, 'B', {"RR", "RR"}},
        {"start beyond the right edge", {"RR", "RR"}, 2, 0, 'B', {"RR", "RR"}},
        {"spiral",
         {"RRRRR", "KKKKR", "RRRKR", "RKKKR", "RRRRR"},
         0,
         0,
         'Y',
         {"YYYYY", "KKKKY", "YYYKY", "YKKKY", "YYYYY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmd = pp::make(c.start);
        bmd->floodFill(c.x, c.y, pp::colorOf(c.color));
        EXPECT_EQ(pp::read(*bmd), pp::join(c.expect));
    }
}

TEST(BitmapDataTest, FloodFillOnOpaqueBitmapCompletesWithForcedAlpha)
{
    // The fill colour's alpha is forced to 0xFF; the fill must still end (no endless refill of the start colour).
    BitmapData bmd(3, 3, false, 0xFFFF0000);
    // Once alpha is forced, this colour equals the start colour 0xFFFF0000, so there is nothing to
    // recolour.
    bmd.floodFill(1, 1, 0x00FF0000);
    EXPECT_EQ(bmd.getPixel32(0, 0), 0xFFFF0000u);
    bmd.floodFill(1, 1, 0x000000FF);
    EXPECT_EQ(bmd.getPixel32(2, 2), 0xFF0000FFu);
}

TEST(BitmapDataTest, CopyPixelsReplacesOrMergesWithinBothBitmaps)
{
    struct Case {
        const char* name;
        Rectangle sourceRect;
        Point dest;
        bool merge;
        std::vector<std::string> expect;
    };
    // Source "rB" / "GR": a half-transparent red beside opaque pixels. Destination starts all white.
    const Case cases[] = {
        {"replace copies alpha", Rectangle(0, 0, 2, 2), Point(1, 1), false, {"WWWW", "WrBW", "WGRW"}},
        {"part of the source", Rectangle(1, 0, 1, 2), Point(0, 0), false, {"BWWW", "RWWW", "WWWW"}},
        {"negative destination is clipped", Rectangle(0, 0, 2, 2), Point(-1, -1), false, {"RWWW", "WWWW", "WWWW"}},
        {"past the right edge is clipped", Rectangle(0, 0, 2, 2), Point(3, 2), false, {"WWWW", "WWWW", "WWWr"}},
        {"source rect beyond the source", Rectangle(-1, -1, 5, 5), Point(0, 0), false, {"WWWW", "WrBW", "WGRW"}},
        {"fractional source and destination", Rectangle(0.2, 0, 1, 1), Point(2.7, 0), false, {"WWrW", "WWWW", "WWWW"}},
        {"empty source rect", Rectangle(0, 0, 0, 2), Point(0, 0), false, {"WWWW", "WWWW", "WWWW"}},
    };
    auto source = pp::make({"rB", "GR"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapData dest(4, 3, true, 0xFFFFFFFF);
        dest.copyPixels(*source, c.sourceRect, c.dest, nullptr, nullptr, c.merge);
        EXPECT_EQ(pp::read(dest), pp::join(c.expect));
    }
}

TEST(BitmapDataTest, CopyPixelsMergeAlphaCompositesSourceOver)
{
    auto source = pp::make({"r.B"});
    // The half-transparent red has alpha 0x80, or 128 of 255. Over opaque blue, red becomes 128
    // (0x80) and blue keeps 255 * 127 / 255 = 127 (0x7F), which gives 0xFF80007F.
    BitmapData dest(3, 1, true, 0xFF0000FF);
    dest.copyPixels(*source, source->rect(), Point(0, 0), nullptr, nullptr, true);
    // Half red over opaque blue, nothing over blue, opaque blue over blue.
    EXPECT_EQ(dest.getPixel32(0, 0), 0xFF80007Fu);
    EXPECT_EQ(dest.getPixel32(1, 0), 0xFF0000FFu);
    EXPECT_EQ(dest.getPixel32(2, 0), 0xFF0000FFu);

    // Over a fully transparent pixel the source comes through unchanged. Red stays 0xFF beside
    // alpha 0x80, so colours are read back without being multiplied by their alpha.
    BitmapData clear(1, 1, true, 0);
    clear.copyPixels(*source, Rectangle(0, 0, 1, 1), Point(0, 0), nullptr, nullptr, true);
    EXPECT_EQ(clear.getPixel32(0, 0), 0x80FF0000u);
}

TEST(BitmapDataTest, CopyPixelsWithAlphaBitmapScalesSourceAlpha)
{
    auto source = pp::make({"RG"});
    // Only the mask's alpha is set here. Opaque red times 0x80 gives alpha 0x80, and green times 0
    // gives alpha 0 with its RGB kept. Merging is off, so these values replace the white target
    // and no white shows through.
    BitmapData mask(2, 1, true, 0);
    mask.setPixel32(0, 0, 0x80000000);
    mask.setPixel32(1, 0, 0x00000000);
    BitmapData dest(2, 1, true, 0xFFFFFFFF);
    dest.copyPixels(*source, source->rect(), Point(0, 0), &mask, nullptr, false);
    EXPECT_EQ(dest.getPixel32(0, 0), 0x80FF0000u);
    EXPECT_EQ(dest.getPixel32(1, 0), 0x0000FF00u);
}

TEST(BitmapDataTest, CopyPixelsWithinOneBitmapHandlesOverlap)
{
    // Source and target overlap in both directions, so no single copy order works in place. Moving
    // right one pixel at a time from the left would smear the first R over the row; moving left
    // from the right end would smear the K. The second copy starts from the result of the first.
    auto bmd = pp::make({"RGBK."});
    bmd->copyPixels(*bmd, Rectangle(0, 0, 4, 1), Point(1, 0));
    EXPECT_EQ(pp::read(*bmd), "RRGBK");
    bmd->copyPixels(*bmd, Rectangle(1, 0, 4, 1), Point(0, 0));
    EXPECT_EQ(pp::read(*bmd), "RGBKK");
}

TEST(BitmapDataTest, DrawBitmapThroughMatrixClipAndColourTransform)
{
    auto source = pp::make({"RG", "BK"});
    struct Case {
        const char* name;
        std::optional<Matrix> matrix;
        std::optional<Rectangle> clip;
        std::optional<ColorTransform> transform;
        std::vector<std::string> expect;
    };
    Matrix scaled;
    // The 2 by 2 source becomes 4 by 3. Rows are picked by pixel centre: 0.5 / 1.5 falls in source
    // row 0, while 1.5 / 1.5 and 2.5 / 1.5 fall in row 1, so the lower row appears twice.
    scaled.scale(2, 1.5);
    // Here x becomes 2 - x, so the first source column covers 1 to 2 and the second 0 to 1; the y
    // offset of 1 leaves the top row empty.
    Matrix mirrored(-1, 0, 0, 1, 2, 1);
    Matrix rotated;
    // With y pointing down, the quarter turn sends the picture to x from -2 to 0. The translation
    // by 2 brings it back into view.
    rotated.rotate(3.14159265358979 / 2);
    rotated.translate(2, 0);
    ColorTransform silhouette;
    // setColor replaces the RGB of the source pixels, so even the black one comes out yellow.
    silhouette.setColor(0xFFFF00);
    // The translation by (0.6, 0.4) shows the centre rule: target x 0 samples at 0.5 - 0.6 = -0.1,
    // outside the source, while x 1 samples at 0.9, still in column 0. Clips are in target
    // coordinates and apply after the matrix. The outside clip does overlap the bitmap at (3, 2),
    // but the 2 by 2 picture does not reach that far.
    const Case cases[] = {
        {"identity", std::nullopt, std::nullopt, std::nullopt, {"RG..", "BK..", "...."}},
        {"translated", Matrix(1, 0, 0, 1, 2, 1), std::nullopt, std::nullopt, {"....", "..RG", "..BK"}},
        {"fractional translation samples by pixel centre",
         Matrix(1, 0, 0, 1, 0.6, 0.4),
         std::nullopt,
         std::nullopt,
         {".RG.", ".BK.", "...."}},
        {"scaled nearest", scaled, std::nullopt, std::nullopt, {"RRGG", "BBKK", "BBKK"}},
        {"mirrored", mirrored, std::nullopt, std::nullopt, {"....", "GR..", "KB.."}},
        {"rotated a quarter turn clockwise", rotated, std::nullopt, std::nullopt, {"BR..", "KG..", "...."}},
        {"clipped", scaled, Rectangle(1, 0, 2, 2), std::nullopt, {".RG.", ".BK.", "...."}},
        {"colour transform", std::nullopt, std::nullopt, silhouette, {"YY..", "YY..", "...."}},
        {"clip outside", std::nullopt, Rectangle(3, 2, 5, 5), std::nullopt, {"....", "....", "...."}},
        {"singular matrix draws nothing",
         Matrix(0, 0, 0, 0, 1, 1),
         std::nullopt,
         std::nullopt,
         {"....", "....", "...."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapData dest(4, 3, true, 0);
        // An absent optional is passed as a null pointer, which stands for no matrix, no colour
        // change or no clip.
        dest.draw(*source, c.matrix ? &*c.matrix : nullptr, c.transform ? &*c.transform : nullptr, BlendMode::NORMAL,
                  c.clip ? &*c.clip : nullptr, false);
        EXPECT_EQ(pp::read(dest), pp::join(c.expect));
    }
}

TEST(BitmapDataTest, DrawBlendModesPerChannel)
{
    struct Case {
        BlendMode mode;
        uint32_t dst, src, expect;
    };
    // Products are scaled by 255. MULTIPLY of 0x80 and 0x80 is 128 * 128 / 255, about 64 or 0x40.
    // SCREEN multiplies the inverses: 255 - 127 * 127 / 255 is about 192, or 0xC0. ADD and
    // SUBTRACT stop at 0xFF and 0x00 instead of wrapping into the neighbouring channel.
    const Case cases[] = {
        {BlendMode::NORMAL, 0xFF102030, 0xFF405060, 0xFF405060},
        {BlendMode::NORMAL, 0xFF0000FF, 0x80FF0000, 0xFF80007F},
        {BlendMode::NORMAL, 0x00000000, 0x80FF0000, 0x80FF0000},
        {BlendMode::NORMAL, 0xFF102030, 0x00FFFFFF, 0xFF102030},
        {BlendMode::ADD, 0xFF102030, 0xFF405060, 0xFF507090},
        {BlendMode::ADD, 0xFFF0F0F0, 0xFF202020, 0xFFFFFFFF}, // clamped
        {BlendMode::SUBTRACT, 0xFF405060, 0xFF102030, 0xFF303030},
        {BlendMode::SUBTRACT, 0xFF102030, 0xFF405060, 0xFF000000}, // clamped
        {BlendMode::MULTIPLY, 0xFFFF8040, 0xFF808080, 0xFF804020},
        {BlendMode::MULTIPLY, 0xFFFF8040, 0xFFFFFFFF, 0xFFFF8040},
        {BlendMode::SCREEN, 0xFF000000, 0xFF808080, 0xFF808080},
        {BlendMode::SCREEN, 0xFF808080, 0xFF808080, 0xFFC0C0C0},
        {BlendMode::ADD, 0xFF102030, 0x00FFFFFF, 0xFF102030}, // a transparent source changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << platform::display::blendModeName(c.mode) << " " << std::hex << c.dst << " + "
                                        << c.src);
        BitmapData dest(1, 1, true, c.dst);
        BitmapData source(1, 1, true, c.src);
        dest.draw(source, nullptr, nullptr, c.mode);
        uint32_t got = dest.getPixel32(0, 0);
        // Compared one channel at a time, because a rounding difference of 1 in a high channel
        // would be a huge difference in the packed number.
        for (int shift : {24, 16, 8, 0})
            EXPECT_NEAR(double((got >> shift) & 0xFF), double((c.expect >> shift) & 0xFF), 1.0) << std::hex << got;
    }
}

TEST(BitmapDataTest, DrawWithSmoothingInterpolatesButKeepsHardEdges)
{
    BitmapData source(2, 1, true, 0);
    source.setPixel32(0, 0, 0xFF000000);
    source.setPixel32(1, 0, 0xFFFFFFFF);
    Matrix m;
    m.scale(4, 1);
    // The scaled source is 8 pixels wide. The ninth target pixel lies beyond its edge and must
    // stay transparent even with smoothing on.
    BitmapData smooth(9, 1, true, 0);
    smooth.draw(source, &m, nullptr, BlendMode::NORMAL, nullptr, true);
    BitmapData sharp(9, 1, true, 0);
    sharp.draw(source, &m, nullptr, BlendMode::NORMAL, nullptr, false);
    // Nearest: four black, four white. Bilinear: a ramp in the middle, ends clamped, nothing outside.
    EXPECT_EQ(sharp.getPixel32(3, 0), 0xFF000000u);
    EXPECT_EQ(sharp.getPixel32(4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(smooth.getPixel32(0, 0), 0xFF000000u);
    EXPECT_EQ(smooth.getPixel32(7, 0), 0xFFFFFFFFu);
    // Bilinear weights follow from the pixel centres: x 4 samples at 4.5 / 4 - 0.5 = 0.625 between
    // black and white, about 0x9F, while x 3 samples at 0.375 and is darker. The ends fall outside
    // that span and are held at the nearest source pixel.
    uint32_t mid = smooth.getPixel(4, 0) & 0xFF;
    EXPECT_GT(mid, 0x40u);
    EXPECT_LT(mid, 0xC0u);
    EXPECT_LT(smooth.getPixel(3, 0) & 0xFF, mid);
    EXPECT_EQ(smooth.getPixel32(8, 0), 0u);
}

TEST(BitmapDataTest, DrawOntoItself)
{
    auto bmd = pp::make({"RG..", "BK.."});
    Matrix m(1, 0, 0, 1, 2, 0);
    // The whole bitmap is the source, moved right by 2. Its left half lands on the right half, and
    // its transparent right half falls outside.
    bmd->draw(*bmd, &m);
    EXPECT_EQ(pp::read(*bmd), "RGRG|BKBK");
}

TEST(BitmapDataTest, ColorBoundsRect)
{
    auto bmd = pp::make({"....", ".R..", "..rB", "...."});
    struct Case {
        uint32_t mask, color;
        bool find;
        Rectangle expect;
    };
    // The mask is applied to a pixel before the comparison, and find chooses between matching and
    // non-matching pixels. The picture has red at (1, 1), half-transparent red at (2, 2) and blue
    // at (3, 2). Masking the red channel matches the first two, giving a 2 by 2 box from (1, 1).
    // The alpha search skips the half-transparent pixel, but the other two still span the same 3
    // by 2 box.
    const Case cases[] = {
        {0xFFFFFFFF, 0, false, Rectangle(1, 1, 3, 2)}, // everything not transparent black
        {0xFF000000, 0xFF000000, true, Rectangle(1, 1, 3, 2)}, // opaque pixels
        {0xFFFFFFFF, 0xFFFF0000, true, Rectangle(1, 1, 1, 1)}, // exactly red
        {0x00FF0000, 0x00FF0000, true, Rectangle(1, 1, 2, 2)}, // any red channel 0xFF
        {0xFFFFFFFF, 0xFF00FF00, true, Rectangle(0, 0, 0, 0)}, // none
        {0xFFFFFFFF, 0, true, Rectangle(0, 0, 4, 4)}, // transparent ones reach every edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mask << " " << c.color << " " << c.find);
        EXPECT_EQ(bmd->getColorBoundsRect(c.mask, c.color, c.find), c.expect);
    }
}

TEST(BitmapDataTest, ColorTransformAppliesInsideTheRectangle)
{
    BitmapData bmd(3, 1, true, 0xFF804020);
    // The arguments are four multipliers, then four offsets, each in the order red, green, blue,
    // alpha. From 0xFF804020, red 128 * 2 is clamped to 0xFF, green 64 * 0.5 is 0x20, blue 32 + 16
    // is 0x30, and alpha 255 * 0.5 is cut to 0x7F. The rectangle runs past the right edge and is
    // clipped.
    bmd.colorTransform(Rectangle(1, 0, 5, 1), ColorTransform(2, 0.5, 1, 0.5, 0, 0, 16, 0));
    EXPECT_EQ(bmd.getPixel32(0, 0), 0xFF804020u);
    EXPECT_EQ(bmd.getPixel32(1, 0), 0x7FFF2030u);
    EXPECT_EQ(bmd.getPixel32(2, 0), 0x7FFF2030u);
    BitmapData opaque(1, 1, false, 0xFF804020);
    // An alpha multiplier of 0 would make the pixel vanish, but an opaque bitmap holds its alpha
    // at 0xFF and the RGB is unchanged.
    opaque.colorTransform(opaque.rect(), ColorTransform(1, 1, 1, 0));
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF804020u);
}

TEST(BitmapDataTest, ScrollMovesPixelsAndKeepsTheUncoveredArea)
{
    struct Case {
        int dx, dy;
        std::vector<std::string> expect;
    };
    const std::vector<std::string> start = {"RGB", "KWY"};
    // A pixel takes its value from (x - dx, y - dy) when that lies inside, and otherwise keeps
    // what it had. For (1, -1) the top row becomes R, K, W: the R has no source, and K and W come
    // from the row below. A shift by the full width or more leaves everything as it was.
    const Case cases[] = {
        {-1, 0, {"GBB", "WYY"}}, {1, 0, {"RRG", "KKW"}}, {0, 1, {"RGB", "RGB"}},  {1, -1, {"RKW", "KWY"}},
        {0, 0, {"RGB", "KWY"}},  {3, 0, {"RGB", "KWY"}}, {-7, 9, {"RGB", "KWY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        auto bmd = pp::make(start);
        bmd->scroll(c.dx, c.dy);
        EXPECT_EQ(pp::read(*bmd), pp::join(c.expect));
    }
}

TEST(BitmapDataTest, CloneIsIndependentAndDisposeFreesPixels)
{
    auto original = pp::make({"RG", "B."}, true);
    auto copy = original->clone();
    copy->setPixel32(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(pp::read(*original), "RG|B.");
    EXPECT_EQ(pp::read(*copy), "WG|B.");
    EXPECT_NE(copy.get(), original.get());

    // The opaque flag has to be carried over to the clone along with the pixels.
    BitmapData opaque(1, 1, false, 0);
    EXPECT_FALSE(opaque.clone()->transparent());

    // After dispose the object can still be used and behaves like an empty bitmap: reads give 0,
    // writes do nothing, a second dispose is harmless and a clone is empty too.
    original->dispose();
    EXPECT_TRUE(original->isDisposed());
    EXPECT_EQ(original->width(), 0);
    EXPECT_EQ(original->getPixel32(0, 0), 0u);
    original->setPixel32(0, 0, 0xFFFFFFFF);
    original->dispose();
    EXPECT_EQ(original->getPixel32(0, 0), 0u);
    EXPECT_EQ(original->clone()->width(), 0);
}

TEST(BitmapDataTest, VersionChangesOnEveryPixelChangeOnly)
{
    auto bmd = BitmapData::create(4, 4, true, 0);
    auto other = pp::make({"RG"});
    using Op = std::function<void(BitmapData&)>;
    struct Case {
        const char* name;
        Op op;
        bool changes;
    };
    // The cases run in order on one shared bitmap, so dispose has to stay last; after it the other
    // operations would have no pixels to change. The flood fill also relies on pixel (3, 3) still
    // being transparent when its turn comes.
    const Case cases[] = {
        {"setPixel32", [](BitmapData& b) { b.setPixel32(1, 1, 0xFF00FF00); }, true},
        {"setPixel", [](BitmapData& b) { b.setPixel(1, 2, 0xFF00); }, true},
        {"fillRect", [](BitmapData& b) { b.fillRect(Rectangle(0, 0, 2, 2), 0xFFFF0000); }, true},
        {"floodFill", [](BitmapData& b) { b.floodFill(3, 3, 0xFF0000FF); }, true},
        {"copyPixels", [&](BitmapData& b) { b.copyPixels(*other, other->rect(), Point(2, 0)); }, true},
        {"draw", [&](BitmapData& b) { b.draw(*other); }, true},
        {"colorTransform", [](BitmapData& b) { b.colorTransform(b.rect(), ColorTransform(0.5, 1, 1)); }, true},
        {"scroll", [](BitmapData& b) { b.scroll(1, 0); }, true},
        {"markChanged", [](BitmapData& b) { b.markChanged(); }, true},
        {"read", [](BitmapData& b) { (void)b.getPixel32(0, 0); }, false},
        {"write outside", [](BitmapData& b) { b.setPixel32(9, 9, 0); }, false},
        {"fill outside", [](BitmapData& b) { b.fillRect(Rectangle(10, 10, 2, 2), 0); }, false},
        {"encode", [](BitmapData& b) { (void)b.encodePNG(b.rect()); }, false},
        {"dispose", [](BitmapData& b) { b.dispose(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken again before each operation, because the earlier cases have already moved the
        // counter.
        uint64_t before = bmd->version();
        c.op(*bmd);
        if (c.changes)
            EXPECT_GT(bmd->version(), before);
        else
            EXPECT_EQ(bmd->version(), before);
    }
}

TEST(BitmapDataTest, PngRoundTripKeepsAlphaAndTheRectangle)
{
    auto bmd = pp::make({"RGB.", "rKWC"});
    struct Case {
        Rectangle rect;
        std::string expect;
    };
    // The second row begins with a half-transparent red, so the round trip covers partial alpha as
    // well as 0 and 255. The last rectangle is clipped to the lower row, which gives an image 4
    // wide and 1 high.
    const Case cases[] = {
        {bmd->rect(), "RGB.|rKWC"},
        {Rectangle(1, 0, 2, 2), "GB|KW"},
        {Rectangle(-4, 1, 100, 1), "rKWC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        std::vector<uint8_t> png = bmd->encodePNG(c.rect);
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');
        EXPECT_EQ(png[2], 'N');
        EXPECT_EQ(png[3], 'G');
        // Guards the two reads below. The 8-byte signature, the 4-byte chunk length, the 4-byte
        // chunk type, and the width and height of 4 bytes each put the bit depth at offset 24 and
        // the colour type at offset 25.
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[24], 8) << "8 bits per channel";
        EXPECT_EQ(png[25], 6) << "colour type RGBA";
        auto decoded = BitmapData::decode(png);
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(decoded->transparent());
        EXPECT_EQ(pp::read(*decoded), c.expect);
    }
}

TEST(BitmapDataTest, EncodeOfNothingAndDecodeOfGarbageAreReported)
{
    testsupport::LogCapture log;
    BitmapData bmd(2, 2, true, 0);
    EXPECT_TRUE(bmd.encodePNG(Rectangle(5, 5, 2, 2)).empty());
    EXPECT_TRUE(BitmapData(0, 0).encodePNG(Rectangle(0, 0, 1, 1)).empty());
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_EQ(BitmapData::decode(garbage), nullptr);
    EXPECT_EQ(BitmapData::decode(nullptr, 0), nullptr);
    // A PNG cut short must not decode into garbage pixels or crash.
    auto png = pp::make({"RG", "BK"})->encodePNG(Rectangle(0, 0, 2, 2));
    png.resize(png.size() / 2);
    EXPECT_EQ(BitmapData::decode(png), nullptr);
    // Five calls above fail: two encodes with nothing inside the rectangle, then decodes of
    // garbage, of a null pointer and of a shortened PNG. The total allows for at least one log
    // line from each.
    EXPECT_GE(log.lines().size(), 5u);
}

TEST(BitmapDataTest, DecodesJpegAsOpaquePixels)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(surface);
    SDL_FillRect(surface, nullptr, 0xFF2080C0);
    // SDL_RWFromMem writes into a fixed block and cannot grow it, so the buffer is made far larger
    // than an 8 by 8 JPEG needs.
    std::vector<uint8_t> bytes(64 * 1024);
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    ASSERT_EQ(IMG_SaveJPG_RW(surface, rw, 0, 95), 0) << IMG_GetError();
    // The write position is the encoded size. It has to be read before the stream is closed, which
    // is why the save call gets 0 and leaves the stream open.
    bytes.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);

    auto decoded = BitmapData::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 8);
    uint32_t p = decoded->getPixel32(4, 4);
    EXPECT_EQ(p >> 24, 0xFFu);
    // JPEG is lossy, so the channels are allowed to drift by 6; alpha has no such allowance and
    // must be exactly 0xFF.
    EXPECT_NEAR(double((p >> 16) & 0xFF), 0x20, 6);
    EXPECT_NEAR(double((p >> 8) & 0xFF), 0x80, 6);
    EXPECT_NEAR(double(p & 0xFF), 0xC0, 6);
}

TEST(BitmapDataTest, TooLargeBitmapIsEmptyAndReported)
{
    testsupport::LogCapture log;
    // Ten billion pixels of 4 bytes each would need 40 GB, and the pixel count alone does not fit
    // in 32 bits. The result must be an empty bitmap with a log message.
    BitmapData huge(100000, 100000);
    EXPECT_EQ(huge.width(), 0);
    EXPECT_TRUE(log.contains("too large"));
}

TEST(BitmapDataTest, DrawDisplayObjectIntoOpaqueBitmap)
{
    // The display-object path goes through the renderer; the bitmap keeps its opacity and records the change.
    auto shape = platform::display::Shape::create();
    // Blue at half alpha over opaque red leaves about 0x7F of red and 0x80 of blue. The tolerance
    // of 2 covers the renderer's rounding.
    shape->graphics()->beginFill(0x0000FF, 0.5);
    shape->graphics()->drawRect(0, 0, 2, 2);
    BitmapData bmd(4, 2, false, 0xFFFF0000);
    uint64_t before = bmd.version();
    // Moves the 2 by 2 square to columns 2 and 3, so pixel (0, 0) has to keep its red while (3, 1)
    // is blended.
    Matrix m(1, 0, 0, 1, 2, 0);
    bmd.draw(*shape, &m);
    EXPECT_GT(bmd.version(), before);
    EXPECT_EQ(bmd.getPixel32(0, 0), 0xFFFF0000u);
    uint32_t mixed = bmd.getPixel32(3, 1);
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_NEAR(double((mixed >> 16) & 0xFF), 0x7F, 2);
    EXPECT_NEAR(double(mixed & 0xFF), 0x80, 2);

    BitmapData empty(0, 0);
    empty.draw(*shape);
    EXPECT_EQ(empty.getPixel32(0, 0), 0u);
}

TEST(BitmapDataTest, DecodesPalettedPngWithTransparentIndex)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_TRUE(surface);
    SDL_Color colors[2] = {{255, 0, 0, 255}, {0, 0, 255, 0}}; // index 1 is written as transparent (tRNS)
    SDL_SetPaletteColors(surface->format->palette, colors, 0, 2);
    // The bytes are palette indexes, not colours: the left pixel uses the opaque red entry and the
    // right one the blue entry with alpha 0.
    static_cast<uint8_t*>(surface->pixels)[0] = 0;
    static_cast<uint8_t*>(surface->pixels)[1] = 1;
    std::vector<uint8_t> bytes(4096);
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    ASSERT_EQ(IMG_SavePNG_RW(surface, rw, 0), 0) << IMG_GetError();
    bytes.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);

    auto decoded = BitmapData::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->getPixel32(0, 0), 0xFFFF0000u);
    // Only alpha is compared here, leaving open which RGB a fully transparent pixel carries after
    // decoding.
    EXPECT_EQ(decoded->getPixel32(1, 0) >> 24, 0u) << "the transparent index decodes with alpha 0";
}
