// Vector strokes drawn into bitmap data: fills and strokes of a pixel or more keep hard edges and exact colours;
// strokes thinner than a pixel would cover no pixel centre there and are drawn by coverage instead.

#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"

#include <gtest/gtest.h>

#include <set>

using platform::display::BitmapData;
using platform::geom::Matrix;

namespace {

constexpr int W = 16;
constexpr int H = 4;

// The red channel of each column of row 1 (white on black: 0 untouched, 255 fully covered).
std::vector<int> columns(const BitmapData& bmd)
{
    std::vector<int> reds;
    for (int x = 0; x < W; ++x) reds.push_back(int((bmd.getPixel32(x, 1) >> 16) & 0xFF));
    return reds;
}

} // namespace

TEST(ThinStrokeTest, StrokesThinnerThanAPixelShowByCoverage)
{
    struct Case {
        const char* what;
        double thickness;
        double x; // of the vertical line, before the matrix
        double scale; // of the matrix the shape is drawn through
        std::set<int> touched;
        bool hard; // every touched column fully covered
    } cases[] = {
        {"half a pixel on a pixel border", 0.5, 8, 1, {7, 8}, false},
        {"half a pixel through a pixel centre", 0.5, 8.5, 1, {8}, false},
        {"a quarter pixel", 0.25, 4, 1, {3, 4}, false},
        {"two pixels drawn at a quarter", 2, 32, 0.25, {7, 8}, false},
        {"one pixel stays hard", 1, 8.5, 1, {8}, true},
        {"two pixels stay hard", 2, 8, 1, {7, 8}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto shape = platform::display::Shape::create();
        auto& g = *shape->graphics();
        g.lineStyle(c.thickness, 0xFFFFFF, 1);
        g.moveTo(c.x, -8);
        g.lineTo(c.x, 40);
        BitmapData bmd(W, H, false, 0xFF000000);
        Matrix m(c.scale, 0, 0, c.scale, 0, 0);
        bmd.draw(*shape, &m);
        std::vector<int> reds = columns(bmd);
        double ink = 0;
        for (int x = 0; x < W; ++x) {
            SCOPED_TRACE(x);
            ink += reds[size_t(x)] / 255.0;
            if (!c.touched.count(x)) {
                EXPECT_EQ(reds[size_t(x)], 0) << "no column beside the line is touched";
            } else if (c.hard) {
                EXPECT_EQ(reds[size_t(x)], 255);
            } else {
                EXPECT_GT(reds[size_t(x)], 0) << "a faint line";
                EXPECT_LT(reds[size_t(x)], 255);
            }
        }
        if (!c.hard) {
            EXPECT_NEAR(ink, c.thickness * c.scale, 0.1) << "the line's own width in ink";
        }
    }
}

TEST(ThinStrokeTest, FillsAtFractionalEdgesKeepExactColours)
{
    auto shape = platform::display::Shape::create();
    auto& g = *shape->graphics();
    g.beginFill(0x4E566A);
    g.drawRect(2.6, 0.25, 5.15, 3.5);
    g.endFill();
    g.lineStyle(0.5, 0xFFFFFF, 1);
    g.moveTo(12, 0);
    g.lineTo(12, H);
    BitmapData bmd(W, H, false, 0xFF000000);
    bmd.draw(*shape);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < 10; ++x) {
            uint32_t p = bmd.getPixel32(x, y);
            EXPECT_TRUE(p == 0xFF000000u || p == 0xFF4E566Au) << "pixel " << x << "," << y << " is " << std::hex << p;
        }
    }
    EXPECT_EQ(bmd.getPixel32(3, 1), 0xFF4E566Au);
    EXPECT_EQ(bmd.getPixel32(2, 1), 0xFF000000u) << "coverage by pixel centre";
}
