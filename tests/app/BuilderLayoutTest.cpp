// Screen density, the design size on every resize, the pointer in design pixels, the global buttons' corner,
// the notice banner's threshold and the theme background behind the world.
#include "ShellFixture.h"
#include "support/GoldenImage.h"
#include "support/SyntheticInput.h"

#include <cmath>

using app::Builder;
using shelltest::ShellTest;

namespace {

class BuilderLayout : public ShellTest {
protected:
    // A stage of the given size on a display of `dpi`, the controller started on it without a game.
    void startOn(int width, int height, double dpi, const std::string& base = "http://127.0.0.1:9")
    {
        TearDown();
        stageWidth = width;
        stageHeight = height;
        SetUp();
        app->overrideScreenDPI(dpi);
        buildconfig::BuildConfig::gameId = 0;
        writeConfig(base);
        start();
    }
};

} // namespace

TEST_F(BuilderLayout, DensityScaleDesignSizeAndPointer)
{
    struct Case {
        double dpi;
        int width, height;
        double density;
        int designW, designH;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {96, 640, 384, 1.0, 640, 384},   {199, 1280, 800, 1.0, 1280, 800}, {199.99, 800, 600, 1.0, 800, 600},
        {200, 1280, 800, 2.0, 640, 400}, {200, 1281, 801, 2.0, 640, 400},  {320, 1279, 799, 2.0, 639, 399},
        {nan, 1000, 700, 2.0, 500, 350}, {201, 3, 5, 2.0, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, " + std::to_string(c.width) + "x" + std::to_string(c.height));
        testsupport::LogCapture logs;
        startOn(c.width, c.height, c.dpi);
        EXPECT_EQ(Builder::screenDensity, c.density);
        EXPECT_EQ(builder->scaleX(), c.density);
        EXPECT_EQ(builder->scaleY(), c.density);
        EXPECT_EQ(Builder::WIDTH, c.designW);
        EXPECT_EQ(Builder::HEIGHT, c.designH);
        stage->handleInput(testsupport::mouseMotion(301, 151));
        EXPECT_EQ(Builder::get_mousePosX(), 301 / c.density);
        EXPECT_EQ(Builder::get_mousePosY(), 151 / c.density);
        if (c.density > 1) {
            EXPECT_TRUE(logs.hasMessage("scale screen dimensions for pixel density:" + std::to_string(c.designW) + "/" +
                                        std::to_string(c.designH)));
        }

        // A later resize follows the new stage size.
        stage->setStageSize(c.width + 101, c.height + 41);
        platform::events::Event resize(platform::events::Event::RESIZE);
        stage->dispatchEvent(resize);
        EXPECT_EQ(Builder::WIDTH, int((c.width + 101) / c.density));
        EXPECT_EQ(Builder::HEIGHT, int((c.height + 41) / c.density));
    }
}

TEST_F(BuilderLayout, DesignSizeIsTheStagesBeforeInitAndScreenSetupWaitsForAWorld)
{
    buildconfig::BuildConfig::gameId = 0;
    writeConfig("http://127.0.0.1:9");
    int widthAtInit = 0, heightAtInit = 0;
    Builder::worldFactory = [&] {
        widthAtInit = Builder::WIDTH;
        heightAtInit = Builder::HEIGHT;
        return world;
    };
    EXPECT_EQ(Builder::WIDTH, 960);
    EXPECT_EQ(Builder::HEIGHT, 640);
    testsupport::LogCapture logs;
    start();
    EXPECT_EQ(widthAtInit, 640) << "the first resize runs inside loadConfig, before init";
    EXPECT_EQ(heightAtInit, 384);
    EXPECT_TRUE(logs.hasMessage("skip screen setup! world:null viewWidth:null"));
    EXPECT_TRUE(builder->background()->graphics()->bounds().isEmpty()) << "nothing to draw before the icons";

    logs.clear();
    platform::events::Event resize(platform::events::Event::RESIZE);
    stage->dispatchEvent(resize);
    EXPECT_TRUE(logs.hasMessage("skip screen setup! world:[object RecordingWorld] viewWidth:0"));
    EXPECT_EQ(world->aligns, 0);
}

TEST_F(BuilderLayout, ButtonCornerBannerThresholdAndBackgroundRectangle)
{
    for (double density : {1.0, 2.0}) {
        SCOPED_TRACE(density);
        servicetest::ServiceStandIn service;
        serveIcons(service);
        const int scale = int(density);
        startOn(800 * scale, 500 * scale, density > 1 ? 240 : 96, service.baseURL());
        menu(app::HomeScreen::PLAY);
        world->viewWidth = 320;
        world->viewHeight = 240;
        world->setX(37);
        world->setY(-11);
        choose(5);
        ASSERT_TRUE(iconsLoaded());
        EXPECT_GT(world->aligns, 0);

        // Bottom-left corner, 10 design pixels in, times the density (the buttons are the 24-pixel icons).
        EXPECT_EQ(builder->editButton->x(), 10 * density);
        EXPECT_EQ(builder->editButton->y(), 500 - 24 - 10 * density);
        EXPECT_EQ(builder->homeButton->x(), builder->editButton->x());
        EXPECT_EQ(builder->homeButton->y(), builder->editButton->y());

        // The background reaches 100 pixels above and below the design area wherever the world is.
        auto bounds = builder->background()->graphics()->bounds();
        EXPECT_EQ(bounds.x, 0);
        EXPECT_EQ(bounds.y, -100);
        EXPECT_EQ(bounds.width, 800);
        EXPECT_EQ(bounds.height, 700);

        // The banner: build mode, no right to save, wider than 685 design pixels.
        struct Case {
            int designWidth;
            bool building, visible;
        } cases[] = {{686, true, true}, {685, true, false}, {1000, false, false}, {686, false, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.designWidth) + (c.building ? " build" : " play"));
            if (Builder::get_editing() != c.building) builder->toggleModeFull();
            stage->setStageSize(c.designWidth * scale, 500 * scale);
            builder->resizeHandler();
            EXPECT_EQ(Builder::WIDTH, c.designWidth);
            EXPECT_EQ(world->growl->visible(), c.visible);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(BuilderLayout, BuildModeBackgroundWithTheHomeButton)
{
    struct Case {
        double dpi;
        int width, height;
        const char* reference;
    } cases[] = {{96, 320, 200, "app/build-background-1x.png"}, {240, 640, 400, "app/build-background-2x.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        servicetest::ServiceStandIn service;
        serveIcons(service);
        startOn(c.width, c.height, c.dpi, service.baseURL());
        menu(app::HomeScreen::PLAY);
        choose(5);
        ASSERT_TRUE(iconsLoaded());
        ASSERT_EQ(Builder::mode, Builder::BUILD_MODE);
        // Only the pattern and the house: the grid's layer and the world are empty sprites here. The frames
        // stepped above may have drawn this already; draw it again.
        stage->invalidate();
        testsupport::expectGolden(stage->renderer(), *stage, c.width, c.height,
                                  std::string(QUARVEL_FIXTURES) + "/" + c.reference);
        TearDown();
        SetUp();
    }
}
