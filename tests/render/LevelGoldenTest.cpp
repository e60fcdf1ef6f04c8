// A level drawn headless: three background layers in parallax, two foreground layers, a UI entity and the view
// mask, after a scroll; then with repeating backgrounds; and the editor's sprite mode matching tile mode at
// scroll (0, 0). The pictures come from a package as an exported game reads them. Run with
// QUARVEL_UPDATE_GOLDEN=1 to write the references under tests/fixtures/render (look at them first).

#include "app/Builder.h"
#include "assets/AssetLoader.h"
#include "platform/display/Graphics.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "render/SurfaceFixture.h"
#include "support/GoldenImage.h"
#include "support/service/PackageWriter.h"

#include <gtest/gtest.h>

using game::ILevel;
using platform::display::BitmapData;
using platform::display::BitmapDataPtr;

namespace {

constexpr int SW = 360;
constexpr int SH = 240;
constexpr int VW = 320;
constexpr int VH = 200;

// A picture that shows its placement: a filled body, a darker border and a light notch in the top-left corner.
BitmapDataPtr picture(int w, int h, uint32_t fill, bool round = false)
{
    auto bitmap = BitmapData::create(w, h, true, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (round) {
                double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
                if (dx * dx / (w * w / 4.0) + dy * dy / (h * h / 4.0) > 1) continue;
            }
            bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            uint32_t c = border ? ((fill & 0xFEFEFE) >> 1) | 0xFF000000 : fill;
            if (x >= 3 && x < 9 && y >= 3 && y < 9) c = 0xFFF0F0F0;
            bitmap->setPixel32(x, y, c);
        }
    }
    return bitmap;
}

class LevelGolden : public leveltest::SurfaceFixture {
protected:
    static std::unique_ptr<platform::display::HeadlessGlContext>& context()
    {
        static auto ctx = platform::display::HeadlessGlContext::create();
        return ctx;
    }

    void SetUp() override
    {
        ASSERT_NE(context(), nullptr) << "no GL context";
        context()->makeCurrent();
        world.viewWidth = VW;
        world.viewHeight = VH;
        SurfaceFixture::SetUp();
        app::Builder::bundled = true;
        assets::AssetLoader::resetShared();
        stage = platform::display::Stage::create(SW, SH);
        stage->setColor(0x101820);
    }
    void TearDown() override
    {
        app::Builder::bundled = false;
        assets::AssetLoader::resetShared();
    }

    // Writes the pictures into the package and reads them back through the image queue.
    void loadPictures()
    {
        struct Named {
            std::string name;
            BitmapDataPtr bitmap;
        };
        const std::vector<Named> named = {
            {"hills", picture(120, 60, 0xFF2E5E3A)},       {"trees", picture(40, 80, 0xFF3E8E4A, true)},
            {"clouds", picture(70, 30, 0xFFB8C8D8, true)}, {"crate", picture(32, 32, 0xFFC08040)},
            {"hero", picture(28, 44, 0xFFD04050, true)},   {"coin", picture(16, 16, 0xFFE8C030, true)},
            {"score", picture(60, 14, 0xFF5070E0)},
        };
        servicetest::PackageWriter package;
        for (const auto& s : named)
            package.image("/assets/golden/" + s.name + ".png", s.bitmap->encodePNG(s.bitmap->rect()));
        package.install();
        auto loader = assets::AssetLoader::create();
        for (const auto& s : named) loader->enqueue("/assets/golden/" + s.name + ".png", s.name);
        loader->load();
        for (const auto& s : named) {
            ASSERT_TRUE(loader->hasBitmapData(s.name)) << s.name;
            auto image = assets::Image::create(loader->getBitmapData(s.name));
            image->cacheBounds();
            images[s.name] = image;
        }
    }
    leveltest::FixtureClass& classOf(const std::string& name, int layer)
    {
        classes.push_back(std::make_unique<leveltest::FixtureClass>(int(classes.size()) + 1, images.at(name), layer));
        return *classes.back();
    }

    // The level: background colour, three background layers, two foreground layers and a UI entity.
    void buildLevel()
    {
        loadPictures();
        levelSprite = platform::display::Sprite::create();
        level.bgLayer->graphics()->beginFill(0x6080A0);
        level.bgLayer->graphics()->drawRect(0, 0, VW, VH);
        level.bgLayer->graphics()->endFill();
        levelSprite->addChild(level.bgLayer);
        levelSprite->addChild(surface);
        stage->addChild(levelSprite);

        auto& clouds = classOf("clouds", 1);
        auto& hills = classOf("hills", 2);
        auto& trees = classOf("trees", 3);
        place(clouds, ILevel::MAP_BG, 30, 20);
        place(clouds, ILevel::MAP_BG, 210, 40);
        place(hills, ILevel::MAP_BG, 0, 120);
        place(hills, ILevel::MAP_BG, 150, 110);
        place(trees, ILevel::MAP_BG, 90, 100);
        place(trees, ILevel::MAP_BG, 260, 95);
        auto& crate = classOf("crate", 1);
        auto& hero = classOf("hero", 2);
        auto& coin = classOf("coin", 2);
        for (int i = 0; i < 6; ++i) place(crate, ILevel::MAP_FG, 40 + 40 * i, 168);
        place(crate, ILevel::MAP_FG, 300, 136);
        place(hero, ILevel::MAP_FG, 120, 124);
        place(coin, ILevel::MAP_FG, 200, 110);
        place(coin, ILevel::MAP_FG, 330, 60);
        place(classOf("score", 1), ILevel::MAP_UI, 8, 8);
    }
    std::string reference(const std::string& name) const
    {
        return std::string(QUARVEL_FIXTURES) + "/render/" + name + ".png";
    }
    std::vector<uint32_t> frame()
    {
        EXPECT_TRUE(renderer.renderStage(*stage, SW, SH));
        return renderer.readPixels(0, 0, SW, SH);
    }

    std::map<std::string, std::shared_ptr<assets::Image>> images;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<platform::display::Sprite> levelSprite;
    platform::display::Renderer renderer;
    const testsupport::GoldenTolerance tolerance{8, 200, 255};
};

TEST_F(LevelGolden, ParallaxThenRepeatingBackgrounds)
{
    buildLevel();
    ASSERT_FALSE(HasFatalFailure());
    // The view sits inside the stage, so the mask's cut shows at the edges.
    level.bgLayer->setX(20);
    level.bgLayer->setY(20);
    surface->resize();
    surface->setMaskEnabled(true);
    surface->parallax = 40;
    surface->scroll = math::Vector2D(-60, -10);
    surface->bgScroll = math::Vector2D(-60, -10);
    surface->render();
    testsupport::expectGolden(renderer, *stage, SW, SH, reference("level-parallax"), tolerance);

    surface->repeatBG = true;
    surface->render();
    testsupport::expectGolden(renderer, *stage, SW, SH, reference("level-repeat"), tolerance);
}

TEST_F(LevelGolden, SpriteModeMatchesTileModeUnscrolled)
{
    buildLevel();
    ASSERT_FALSE(HasFatalFailure());
    surface->setMaskEnabled(true);
    surface->render();
    auto tiles = frame();
    surface->set_spriteMode(true);
    auto sprites = frame();
    ASSERT_EQ(tiles.size(), sprites.size());
    int loose = 0;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (testsupport::goldenChannelDistance(tiles[i], sprites[i]) > tolerance.channel) ++loose;
    EXPECT_LE(loose, SW * SH / tolerance.looseDivisor);
    // Something was drawn: the hero's body colour at its centre.
    EXPECT_EQ(sprites[size_t(124 + 22) * SW + 134] & 0xFFFFFF, 0xD04050u);
}

} // namespace
