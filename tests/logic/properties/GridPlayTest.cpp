// What play needs of the level grid: the cell size, the ray indicator of the selected object, the cell cursor's
// visibility and the UI-layer flash, with and without a grid.

#include "app/Grid.h"
#include "platform/app/Application.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Checks the grid's static interface, which works with or without a live grid: the last ray
// length, ray angle and cursor visibility are held statically, and a grid made later starts from
// them. A headless application of 64 by 64 is created before each test. That state outlives a
// test, so teardown puts it back by hand.
class GridPlayTest : public ::testing::Test {
protected:
    void SetUp() override { application = platform::app::Application::createHeadless(64, 64); }
    void TearDown() override
    {
        // These setters act on static state, so a ray or hidden cursor left here would show up on
        // the next test's grid.
        app::Grid::rayCastIndicator(0, 0);
        app::Grid::set_cursorVisible(true);
        app::Grid::set_size(0);
        application.reset();
    }
    std::unique_ptr<platform::app::Application> application;
};

TEST_F(GridPlayTest, RayIndicatorIsRememberedWithoutAGridAndDrawnOnTheGridMadeLater)
{
    ASSERT_EQ(app::Grid::instance, nullptr);
    app::Grid::rayCastIndicator(40, 90);
    EXPECT_EQ(app::Grid::get_rayLength(), 40);
    EXPECT_EQ(app::Grid::get_rayAngle(), 90);
    app::Grid::set_cursorVisible(false);

    auto grid = app::Grid::create(nullptr, 32);
    ASSERT_EQ(app::Grid::instance, grid.get());
    ASSERT_NE(grid->rayIndicator, nullptr);
    EXPECT_EQ(grid->rayIndicator->rotation(), 90);
    auto bounds = grid->rayIndicator->contentBounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_NEAR(bounds->width, 40, 1.5) << "a line 40 pixels long";
    EXPECT_FALSE(grid->cursor->visible()) << "the cursor starts as last set";

    app::Grid::set_cursorVisible(true);
    EXPECT_TRUE(grid->cursor->visible());
    EXPECT_TRUE(app::Grid::get_cursorVisible());

    app::Grid::rayCastIndicator(0, 0);
    EXPECT_EQ(grid->rayIndicator->rotation(), 0);
    bounds = grid->rayIndicator->contentBounds();
    // An empty drawing may report no bounds at all, so both that and a sliver within the tolerance
    // count as no ray.
    EXPECT_TRUE(!bounds || bounds->width <= 1.5) << "a ray of length 0";
    EXPECT_EQ(app::Grid::get_size(), 32);
}

TEST_F(GridPlayTest, FlashingTheUILayerOnlyWritesALine)
{
    testsupport::LogCapture log;
    app::Grid::flashUILayer();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("flash UI layer"));
}

} // namespace
