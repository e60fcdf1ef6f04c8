// The units every action node speaks: cell centres, the cell of a pixel (toward zero, negatives included), the
// one truncation of computed values, the legacy origin shift in pixels, and the level's layer offset and frame
// number when no game is open.

#include "logic/properties/Units.h"

#include "app/Grid.h"
#include "core/Entity.h"
#include "game/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using logic::properties::Units;

namespace {

// Calls the static unit conversions directly, setting the cell size, the legacy offsets or the
// absence of a world beforehand. Most results depend on the grid's static cell size, read anew at
// each call, so tests set it first and teardown returns it to 0.
class UnitsTest : public ::testing::Test {
protected:
    void TearDown() override { app::Grid::set_size(0); }
};

TEST_F(UnitsTest, CellCentresAndTheCellOfAPixel)
{
    struct Row {
        int grid;
        int cell;
        // A centre is cell * size + size / 2, with the half kept as a fraction: cell 1 of size 25
        // gives 37.5. With a size of 0 each cell's centre is 0.
        double centre;
    } centres[] = {{32, 0, 16}, {32, 3, 112}, {32, -1, -16}, {32, -2, -48}, {25, 1, 37.5}, {0, 7, 0}};
    for (const auto& r : centres) {
        SCOPED_TRACE(testing::Message() << r.grid << " / " << r.cell);
        app::Grid::set_size(r.grid);
        EXPECT_DOUBLE_EQ(Units::cellCentre(r.cell), r.centre);
    }
    struct PixelRow {
        int grid;
        double pixel;
        // Truncating toward zero makes cell 0 twice as wide: -16 / 32 = -0.5 falls in it, and cell
        // -1 begins at -32. A size of 0 must give cell 0 and not divide.
        int cell;
    } cells[] = {{32, 0, 0},    {32, 31.9, 0}, {32, 32, 1},  {32, -16, 0},
                 {32, -32, -1}, {32, -33, -1}, {32, 100, 3}, {0, 100, 0}};
    for (const auto& r : cells) {
        SCOPED_TRACE(testing::Message() << r.grid << " / " << r.pixel);
        app::Grid::set_size(r.grid);
        EXPECT_EQ(Units::cellOf(r.pixel), r.cell);
    }
}

TEST_F(UnitsTest, ComputedValuesTruncateTowardZeroWithinTheIntRange)
{
    const double big = 1e12;
    struct Row {
        double value;
        // Values beyond the int range stop at its ends and NaN becomes 0, since a plain cast of
        // either would be undefined.
        int signal;
    } rows[] = {{100.7, 100},
                {-3.5, -3},
                {-0.9, 0},
                {big, std::numeric_limits<int>::max()},
                {-big, std::numeric_limits<int>::min()},
                {std::nan(""), 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(Units::toInt(r.value), r.signal);
    }
}

TEST_F(UnitsTest, LegacyOffsetsAreTenAndFiveCellsInPixels)
{
    // The offsets are held in cells, so the pixel result follows the grid: 10 * 32 = 320, then 10
    // * 20 = 200.
    core::Entity::legacyOffsetX = 10;
    core::Entity::legacyOffsetY = 5;
    app::Grid::set_size(32);
    EXPECT_DOUBLE_EQ(Units::legacyOffsetXPixels(), 320);
    EXPECT_DOUBLE_EQ(Units::legacyOffsetYPixels(), 160);
    app::Grid::set_size(20);
    EXPECT_DOUBLE_EQ(Units::legacyOffsetXPixels(), 200);
    EXPECT_DOUBLE_EQ(Units::legacyOffsetYPixels(), 100);
}

TEST_F(UnitsTest, WithoutAGameThereIsNoLayerOffsetAndNoLegacyShift)
{
    // Drops any world left by an earlier test. The final check matters because fetching the world
    // just to ask about it could create one.
    game::World::releaseInstance();
    EXPECT_FALSE(game::World::exists());
    const auto offset = Units::layerOffset();
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    EXPECT_FALSE(Units::legacyGame());
    EXPECT_FALSE(game::World::exists()) << "asking made no world";
}

} // namespace
