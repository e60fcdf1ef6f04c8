/*
 * Checks vector drawing without a stage or renderer: commands go into a Graphics, which is then
 * asked for its bounds, for hits at given points and for a raster image. The tables for bounds and
 * hits hold each drawing as a function and run it on a fresh object, because fill, line style and
 * pen position carry over from one command to the next. Raster tests read single pixels through a
 * helper that turns local points into image positions using the image's own scale and offset. The
 * remaining tests pin down when the cached image and the version change, and what bad arguments
 * leave behind.
 */
#include "platform/display/Graphics.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using platform::display::BitmapData;
using platform::display::GradientType;
using platform::display::Graphics;
using platform::geom::Matrix;
using platform::geom::Rectangle;

namespace {

using Drawing = std::function<void(Graphics&)>;

// The raster pixel covering local point (x, y); 0 outside the image.
uint32_t pixelAt(const Graphics::Raster& r, double x, double y)
{
    // left and top are the image's offset in raster pixels and may be negative: with left at -1
    // and scale 1, x = 0.5 falls in column 0 + 1 = 1. floor is needed because a plain cast rounds
    // -0.5 towards 0, into the wrong pixel.
    int i = int(std::floor(x * r.scaleX)) - r.left;
    int j = int(std::floor(y * r.scaleY)) - r.top;
    if (i < 0 || j < 0 || i >= r.width || j >= r.height) return 0;
    return r.pixels[size_t(j) * r.width + i];
}

void expectRect(const Rectangle& got, const Rectangle& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.width, want.width, 1e-9);
    EXPECT_NEAR(got.height, want.height, 1e-9);
}

} // namespace

TEST(GraphicsTest, BoundsCoverFillsAndHalfTheStroke)
{
    struct Case {
        const char* name;
        Drawing draw;
        Rectangle expect;
    };
    const Case cases[] = {
        {"filled rect",
         [](Graphics& g) {
             g.beginFill(0xFF0000);
             g.drawRect(10, 20, 30, 40);
         },
         {10, 20, 30, 40}},
        {"negative sizes",
         [](Graphics& g) {
             g.beginFill(0);
             // The corners are sorted: 50 - 20 = 30 and 50 - 10 = 40 become the top left, and the
             // sizes turn positive.
             g.drawRect(50, 50, -20, -10);
         },
         {30, 40, 20, 10}},
        {"stroked rect adds half the thickness",
         [](Graphics& g) {
             g.lineStyle(4, 0);
             g.drawRect(0, 0, 10, 10);
         },
         {-2, -2, 14, 14}},
        {"filled and stroked",
         [](Graphics& g) {
             g.lineStyle(2);
             g.beginFill(0);
             g.drawRect(0, 0, 10, 10);
             g.endFill();
         },
         {-1, -1, 12, 12}},
        {"hairline adds nothing",
         [](Graphics& g) {
             g.lineStyle(0);
             g.moveTo(0, 5);
             g.lineTo(10, 5);
         },
         {0, 5, 10, 0}},
        {"alpha-0 fill counts",
         [](Graphics& g) {
             g.beginFill(0, 0);
             g.drawRect(1, 2, 3, 4);
         },
         {1, 2, 3, 4}},
        {"circle",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawCircle(10, 10, 5);
         },
         {5, 5, 10, 10}},
        {"round rect",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRoundRect(0, 0, 20, 10, 8);
         },
         {0, 0, 20, 10}},
        {"quadratic curve reaches its extreme, not its control point",
         [](Graphics& g) {
             g.beginFill(0);
             // The pen starts at the origin without a moveTo. Halfway along, y is half of the
             // control point's 10, hence the height of 5.
             g.curveTo(5, 10, 10, 0);
         },
         {0, 0, 10, 5}},
        {"polygon from the pen at the origin",
         [](Graphics& g) {
             g.beginFill(0);
             g.lineTo(10, 0);
             g.lineTo(10, -6);
             g.endFill();
         },
         {0, -6, 10, 6}},
        {"lines without fill or line style count nothing",
         [](Graphics& g) {
             // These lines are drawn with no fill and no stroke set, so neither they nor the pen's
             // last place at (100, 100) widen the bounds of the rectangle that follows.
             g.moveTo(-50, -50);
             g.lineTo(100, 100);
             g.beginFill(0);
             g.drawRect(0, 0, 1, 1);
         },
         {0, 0, 1, 1}},
        {"lineStyle() ends stroking",
         [](Graphics& g) {
             g.lineStyle(10);
             g.moveTo(0, 0);
             g.lineTo(10, 0);
             // Stroking ends here, so the line down to y = 100 does not count. The first line
             // alone gives -5 to 15 across and -5 to 5 down.
             g.lineStyle();
             g.lineTo(10, 100);
         },
         {-5, -5, 20, 10}},
        {"moveTo alone draws nothing",
         [](Graphics& g) {
             g.lineStyle(3);
             g.moveTo(40, 40);
         },
         {0, 0, 0, 0}},
        {"clear drops everything",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRect(0, 0, 5, 5);
             g.clear();
         },
         {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g;
        c.draw(g);
        expectRect(g.bounds(), c.expect);
    }
}

TEST(GraphicsTest, HitTestOnFilledAndStrokedArea)
{
    struct Probe {
        double x, y;
        bool hit;
    };
    struct Case {
        const char* name;
        Drawing draw;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"filled rect",
         [](Graphics& g) {
             g.beginFill(0x00FF00);
             g.drawRect(10, 10, 20, 10);
         },
         {{15, 15, true},
          {10.01, 10.01, true},
          {29.9, 19.9, true},
          {9.9, 15, false},
          {31, 15, false},
          {15, 21, false}}},
        {"alpha-0 fill is hit",
         [](Graphics& g) {
             g.beginFill(0xFFFFFF, 0);
             g.drawRect(0, 0, 10, 10);
         },
         {{5, 5, true}, {11, 5, false}}},
        {"negative rect",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRect(0, 0, -10, -10);
         },
         {{-5, -5, true}, {5, 5, false}}},
        {"even-odd hole in one fill",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRect(0, 0, 30, 30);
             // A point within both rectangles is enclosed twice, which counts as outside by the
             // even-odd rule.
             g.drawRect(10, 10, 10, 10);
             g.endFill();
         },
         {{5, 5, true}, {15, 15, false}, {25, 25, true}}},
        {"separate fills overlap without a hole",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRect(0, 0, 30, 30);
             // The second beginFill starts a fill of its own, so the rectangles are not combined
             // and their overlap stays solid.
             g.beginFill(0);
             g.drawRect(10, 10, 10, 10);
         },
         {{15, 15, true}}},
        {"stroke only: empty interior lets the pointer through",
         [](Graphics& g) {
             g.lineStyle(4, 0xFF0000);
             g.drawRect(0, 0, 40, 40);
         },
         {{20, 20, false}, {0, 20, true}, {-1.9, 20, true}, {1.9, 20, true}, {-2.5, 20, false}, {40, 40, true}}},
        {"hairline hits within half a pixel",
         [](Graphics& g) {
             // The line can be hit up to half a pixel away although it adds nothing to the bounds,
             // so a hit test must not rule points out by the bare bounds.
             g.lineStyle(0);
             g.moveTo(0, 0);
             g.lineTo(20, 0);
         },
         {{10, 0.4, true}, {10, -0.4, true}, {10, 0.8, false}}},
        {"open polygon is filled as if closed",
         [](Graphics& g) {
             g.beginFill(0);
             g.moveTo(0, 0);
             g.lineTo(20, 0);
             g.lineTo(0, 20);
         },
         {{4, 4, true}, {15, 15, false}}},
        {"circle",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawCircle(10, 10, 5);
         },
         {{10, 10, true}, {14, 10, true}, {14, 14, false}, {16, 10, false}}},
        {"round rect corners are cut",
         [](Graphics& g) {
             g.beginFill(0);
             // The last two arguments are full corner widths, so the radius is 10. (5, 5) is about
             // 7.1 from the corner's centre at (10, 10) and hits; (1, 1) is about 12.7 away and
             // misses.
             g.drawRoundRect(0, 0, 40, 40, 20, 20);
         },
         {{1, 1, false}, {20, 1, true}, {5, 5, true}}},
        {"nothing set: nothing hit",
         [](Graphics& g) {
             g.moveTo(0, 0);
             g.lineTo(10, 10);
             g.lineTo(0, 10);
         },
         {{3, 7, false}, {5, 5, false}}},
        {"stroke after endFill still hits",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRect(0, 0, 5, 5);
             g.endFill();
             g.lineStyle(2);
             g.moveTo(100, 0);
             g.lineTo(100, 50);
         },
         {{100, 25, true}, {2, 2, true}, {50, 25, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g;
        c.draw(g);
        for (const auto& p : c.probes) EXPECT_EQ(g.hitTest(p.x, p.y), p.hit) << "at (" << p.x << ", " << p.y << ")";
    }
}

TEST(GraphicsTest, RasterMapsLocalPixelsWithoutAntialiasing)
{
    Graphics g;
    g.beginFill(0xFF0000);
    g.drawRect(2, 3, 4, 2);
    // Lies left of and above the origin, so the image gets a negative offset and the lookup of
    // negative points is covered too.
    g.beginFill(0x0000FF, 0.5);
    g.drawRect(-3, -1, 2, 1);
    struct Case {
        double scale;
        bool premultiplied;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{1, false}, Case{3, true}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " premultiplied " << c.premultiplied);
        const auto& r = g.rasterize(c.scale, c.scale, false, c.premultiplied);
        ASSERT_FALSE(r.isEmpty());
        // The probes close to an edge lie 0.1 from it and still fall on the right side at scales
        // 1, 2 and 3, because the edges land on whole pixels.
        EXPECT_EQ(pixelAt(r, 2.1, 3.1), 0xFFFF0000u);
        EXPECT_EQ(pixelAt(r, 5.9, 4.9), 0xFFFF0000u);
        EXPECT_EQ(pixelAt(r, 6.1, 4.0), 0u);
        EXPECT_EQ(pixelAt(r, 4.0, 2.9), 0u);
        EXPECT_EQ(pixelAt(r, 0, 0), 0u);
        // An alpha of 0.5 is 127.5 out of 255, so one step of rounding is allowed. Premultiplied
        // blue is scaled down to the same 128; straight blue stays at 255.
        uint32_t half = pixelAt(r, -2, -0.5);
        EXPECT_NEAR(double(half >> 24), 128, 1);
        EXPECT_NEAR(double(half & 0xFF), c.premultiplied ? 128 : 255, 1);
    }
}

TEST(GraphicsTest, RasterOfNothingAndOfAlphaZeroFills)
{
    Graphics none;
    none.moveTo(0, 0);
    none.lineTo(50, 50);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.rasterize(1, 1).isEmpty());

    Graphics invisible;
    invisible.beginFill(0xFF0000, 0);
    invisible.drawRect(0, 0, 8, 8);
    // An invisible fill still counts as content, as it does for bounds and hits; only its pixels
    // are blank.
    EXPECT_FALSE(invisible.isEmpty());
    const auto& r = invisible.rasterize(1, 1);
    for (uint32_t p : r.pixels) ASSERT_EQ(p, 0u);

    Graphics g;
    g.beginFill(0);
    g.drawRect(0, 0, 4, 4);
    EXPECT_TRUE(g.rasterize(0, 1).isEmpty());
    EXPECT_TRUE(g.rasterize(std::nan(""), 1).isEmpty());
    // Mirroring belongs to the world matrix: the image is the same as at the positive scale.
    EXPECT_EQ(g.rasterize(-2, 2).pixels, std::vector<uint32_t>(g.rasterize(2, 2).pixels));
}

TEST(GraphicsTest, EvenOddHoleAndStrokeOverFillInRaster)
{
    Graphics g;
    g.lineStyle(2, 0x00FF00);
    g.beginFill(0xFF0000);
    g.drawRect(0, 0, 20, 20);
    // The hole spans 6 to 14. The stroke of 2 covers one unit on either side of each edge, so it
    // paints 5 to 7 and leaves plain fill from 1 to 5, where (3, 3) is read.
    g.drawRect(6, 6, 8, 8);
    g.endFill();
    const auto& r = g.rasterize(1, 1, false);
    EXPECT_EQ(pixelAt(r, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(r, 10, 10), 0u);
    EXPECT_EQ(pixelAt(r, 0.5, 10), 0xFF00FF00u); // stroke painted over the fill's edge
    EXPECT_EQ(pixelAt(r, -0.5, 10), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(r, 6.5, 10), 0xFF00FF00u); // the hole's edge is stroked too
}

TEST(GraphicsTest, HairlineStaysOnePixelAtAnyScale)
{
    Graphics g;
    g.lineStyle(0, 0x000000);
    // At scale 1 this height falls in pixel row 2, and at scale 4 at 10.5, the middle of row 10,
    // so at neither does it lie on a border between two rows.
    g.moveTo(0, 2.625);
    g.lineTo(10, 2.625);
    for (double scale : {1.0, 4.0}) {
        SCOPED_TRACE(scale);
        const auto& r = g.rasterize(scale, scale, false);
        int column = int(5 * scale) - r.left;
        int painted = 0;
        for (int j = 0; j < r.height; ++j)
            if (r.pixels[size_t(j) * r.width + column] >> 24) ++painted;
        EXPECT_EQ(painted, 1);
    }
}

TEST(GraphicsTest, RasterIsCachedUntilCommandsOrArgumentsChange)
{
    Graphics g;
    int changes = 0;
    g.setChangeCallback([&] { ++changes; });
    g.beginFill(0xFF0000);
    g.drawRect(0, 0, 4, 4);
    EXPECT_EQ(changes, 2);
    uint64_t v = g.version();
    // The same buffer address means that the second call with equal arguments drew nothing anew;
    // rasterising does not raise the version either.
    const auto* first = g.rasterize(1, 1).pixels.data();
    EXPECT_EQ(g.rasterize(1, 1).pixels.data(), first);
    EXPECT_EQ(g.version(), v);
    EXPECT_EQ(g.bounds(), Rectangle(0, 0, 4, 4));

    g.rasterize(2, 2);
    EXPECT_EQ(g.rasterize(2, 2).width, 10);
    // The fill is still open, so this line joins it: it counts as a change and stretches the
    // bounds to x = 10.
    g.lineTo(10, 0);
    EXPECT_GT(g.version(), v);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(g.rasterize(2, 2).scaleX, 2);
    EXPECT_EQ(g.bounds(), Rectangle(0, 0, 10, 4));
    g.clear();
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(g.rasterize(2, 2).isEmpty());
}

TEST(GraphicsTest, BitmapFillKeepsItsMatrixAndFollowsThePixels)
{
    auto bmd = BitmapData::create(2, 2, true, 0xFF0000FF);
    bmd->setPixel32(0, 0, 0xFFFF0000);
    Matrix pooled;
    pooled.translate(1, 0);
    Graphics g;
    g.beginBitmapFill(bmd, &pooled, true, false);
    g.drawRect(0, 0, 4, 2);
    g.endFill();
    pooled.translate(1, 1); // the fill already took its copy
    const auto& r = g.rasterize(1, 1, false, false);
    // Shifted one pixel right and repeated: red at x = 1 and 3 on the top row.
    EXPECT_EQ(pixelAt(r, 0.5, 0.5), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(r, 1.5, 0.5), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(r, 3.5, 0.5), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(r, 1.5, 1.5), 0xFF0000FFu);

    // No command is given to g in between, so the version has to take in changes of the bitmap;
    // otherwise the cached image with the old pixels would be returned.
    uint64_t v = g.version();
    bmd->fillRect(bmd->rect(), 0xFF00FF00);
    EXPECT_GT(g.version(), v);
    EXPECT_EQ(pixelAt(g.rasterize(1, 1, false, false), 1.5, 0.5), 0xFF00FF00u);
}

TEST(GraphicsTest, BitmapFillWithoutRepeatLeavesTheRestEmpty)
{
    auto bmd = BitmapData::create(2, 2, true, 0xFFFF0000);
    Graphics g;
    // With no matrix the picture lies at the origin in its own size, so only the 2 x 2 corner of
    // the 4 x 4 rectangle is painted.
    g.beginBitmapFill(bmd, nullptr, false);
    g.drawRect(0, 0, 4, 4);
    const auto& r = g.rasterize(1, 1, false);
    EXPECT_EQ(pixelAt(r, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(r, 3, 3), 0u);
    EXPECT_TRUE(g.hitTest(3, 3)); // the shape, not the pixels, takes the pointer
}

TEST(GraphicsTest, LinearGradientAlongItsBox)
{
    struct Case {
        const char* name;
        double rotation;
        // Probes along the gradient direction: start, middle, end alpha.
        double x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"left to right", 0, 1, 50, 99, 50},
        {"top to bottom", 3.14159265358979 / 2, 50, 1, 50, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix box;
        box.createGradientBox(100, 100, c.rotation, 0, 0);
        Graphics g;
        // Both colours are white and only alpha falls. The image is asked for without
        // premultiplying, so the colour stays white at each alpha; premultiplied values would
        // darken along with it.
        g.beginGradientFill(GradientType::LINEAR, {0xFFFFFF, 0xFFFFFF}, {1, 0}, {0, 255}, &box);
        g.drawRect(0, 0, 100, 100);
        const auto& r = g.rasterize(1, 1, false, false);
        EXPECT_GT(pixelAt(r, c.x0, c.y0) >> 24, 0xF0u);
        EXPECT_NEAR(double(pixelAt(r, 50, 50) >> 24), 128, 4);
        EXPECT_LT(pixelAt(r, c.x1, c.y1) >> 24, 0x10u);
        EXPECT_EQ(pixelAt(r, c.x0, c.y0) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(GraphicsTest, GradientPadsBeyondItsBox)
{
    Matrix box;
    // The gradient takes up only x 45 to 55 of a rectangle 100 wide. Left of it the first colour
    // continues unchanged, right of it the last.
    box.createGradientBox(10, 10, 0, 45, 0);
    Graphics g;
    g.beginGradientFill(GradientType::LINEAR, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, &box);
    g.drawRect(0, 0, 100, 10);
    const auto& r = g.rasterize(1, 1, false, false);
    EXPECT_EQ(pixelAt(r, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(r, 95, 5), 0xFF0000FFu);
}

TEST(GraphicsTest, BadFillArgumentsAreReportedAndFillNothing)
{
    testsupport::LogCapture log;
    Graphics g;
    // Each bad begin call leaves no fill set, so the rectangle after it adds nothing. The two log
    // lines come from these calls, one each.
    g.beginGradientFill(GradientType::LINEAR, {}, {}, {}, nullptr);
    g.drawRect(0, 0, 10, 10);
    g.beginBitmapFill(nullptr);
    g.drawRect(20, 0, 10, 10);
    EXPECT_TRUE(g.isEmpty());
    EXPECT_FALSE(g.hitTest(5, 5));
    EXPECT_EQ(log.lines().size(), 2u);

    // A singular gradient or bitmap matrix paints nothing but still hits (the shape is there).
    Matrix zero(0, 0, 0, 0, 0, 0);
    Graphics s;
    s.beginBitmapFill(BitmapData::create(2, 2), &zero);
    s.drawRect(0, 0, 4, 4);
    s.beginGradientFill(GradientType::LINEAR, {0}, {1}, {0}, &zero);
    s.drawRect(10, 0, 4, 4);
    EXPECT_TRUE(s.hitTest(1, 1));
    EXPECT_TRUE(s.hitTest(11, 1));
    for (uint32_t p : s.rasterize(1, 1).pixels) ASSERT_EQ(p, 0u);
}

TEST(GraphicsTest, NonFiniteCoordinatesAreDroppedAndLaterHitTestsStillWork)
{
    testsupport::LogCapture log;
    const double nan = std::nan(""), inf = INFINITY;
    Graphics g;
    g.beginFill(0);
    g.lineStyle(2);
    // Each of the six calls has one bad value and is dropped whole with one message. The fill and
    // line style set before them stay in force, so the later rectangle is filled and its bounds
    // gain half the stroke of 2.
    g.moveTo(nan, 0);
    g.lineTo(inf, 5);
    g.curveTo(0, nan, 1, 1);
    g.drawRect(0, 0, inf, 5);
    g.drawRoundRect(0, 0, 5, 5, nan);
    g.drawCircle(0, 0, -inf);
    EXPECT_EQ(log.lines().size(), 6u);
    EXPECT_TRUE(g.isEmpty());
    g.drawRect(0, 0, 10, 10);
    EXPECT_EQ(g.bounds(), Rectangle(-1, -1, 12, 12));
    EXPECT_TRUE(g.hitTest(5, 5));
    EXPECT_FALSE(Graphics().hitTest(5, 5));
}

TEST(GraphicsTest, RadialGradientFromTheBoxCentre)
{
    Matrix box;
    box.createGradientBox(40, 40, 0, 0, 0);
    Graphics g;
    g.beginGradientFill(GradientType::RADIAL, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, &box);
    g.drawRect(0, 0, 40, 40);
    const auto& r = g.rasterize(1, 1, false, false);
    // The centre is (20, 20) and the radius 20. The edge probe is 19.5 out, about 97.5 % of the
    // way to blue, which leaves blue near 249; the corner is about 27.6 out, beyond the gradient.
    uint32_t centre = pixelAt(r, 20, 20), edge = pixelAt(r, 39.5, 20), corner = pixelAt(r, 0.5, 0.5);
    EXPECT_GT((centre >> 16) & 0xFF, 0xF0u);
    EXPECT_GT(edge & 0xFF, 0xF0u);
    EXPECT_EQ(corner, 0xFF0000FFu); // beyond the radius the last colour pads
}
