// The opacity squares and the one-cell test.

#include "assets/AlphaChannel.h"

#include "AssetFakes.h"
#include "app/Grid.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using assets::AlphaChannel;

namespace {

// Checks that an opacity is cut to its tenth, that each tenth gets one red square two grid cells
// wide, kept after the first request, and that only pictures fitting in one cell can be merged.
// The grid size is a program-wide static, so the tests that set it put it back to 0.
TEST(AlphaChannel, SquaresPerTenthOfOpacity)
{
    app::Grid::set_size(16);
    auto channel = AlphaChannel::create();
    struct Case {
        double opacity;
        uint32_t alpha; // of every pixel
    };
    // Alpha is the tenth times 255, rounded down: 0.55 becomes 0.5, then 127.5, then 0x7F. Cutting
    // goes toward zero, so -0.05 counts as tenth 0 and is accepted.
    const Case cases[] = {{0.55, 0x7F}, {0.0, 0x00}, {0.99, 0xE5}, {0.1, 0x19}, {-0.05, 0x00}, {0.3, 0x4C}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        auto square = channel->getChannel(c.opacity);
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->width(), 32);
        EXPECT_EQ(square->height(), 32);
        EXPECT_EQ(square->getPixel32(0, 0) >> 24, c.alpha);
        EXPECT_EQ(square->getPixel32(31, 31) >> 24, c.alpha);
        if (c.alpha) {
            EXPECT_EQ(square->getPixel32(5, 7) & 0xFFFFFF, 0xFF0000u);
        }
    }
    EXPECT_EQ(channel->getChannel(0.5), channel->getChannel(0.55)) << "made once, then kept";
    app::Grid::set_size(8);
    EXPECT_EQ(channel->getChannel(0.5)->width(), 32) << "a square keeps the size it was made with";
    // No case above asked for tenth 6, so this square is made now, at twice the new cell size of
    // 8.
    EXPECT_EQ(channel->getChannel(0.6)->width(), 16);
    app::Grid::set_size(0);
}

TEST(AlphaChannel, OpacitiesOutsideTheTenthsAreRefused)
{
    auto channel = AlphaChannel::create();
    // These give tenths 10, -5 and 30, outside 0 to 9. Full opacity therefore has no square
    // either.
    for (double opacity : {1.0, -0.5, 3.0}) {
        SCOPED_TRACE(opacity);
        testsupport::LogCapture logs;
        EXPECT_EQ(channel->getChannel(opacity), nullptr);
        EXPECT_TRUE(logs.contains("ERROR: invalid alpha channel requested:"));
    }
}

TEST(AlphaChannel, CanMergeOnlyPicturesOfOneCell)
{
    app::Grid::set_size(32);
    auto channel = AlphaChannel::create();
    assettest::FakeClass cls;
    assettest::FakeEntity entity(&cls);
    struct Case {
        double w, h;
        bool expected;
    };
    // The cell is an upper limit on each side separately: 10x5 passes, while one pixel too many in
    // either direction fails.
    for (const Case c :
         {Case{32, 32, true}, Case{33, 32, false}, Case{32, 33, false}, Case{10, 5, true}, Case{64, 64, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        cls.imageRect = platform::geom::Rectangle(0, 0, c.w, c.h);
        EXPECT_EQ(channel->canMergeAlpha(&entity), c.expected);
    }
    EXPECT_FALSE(channel->canMergeAlpha(nullptr));
    app::Grid::set_size(0);
}

} // namespace
