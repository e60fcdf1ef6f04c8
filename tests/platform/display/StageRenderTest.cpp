#include "platform/app/Application.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/BlendMode.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/GlFramebuffer.h"
#include "platform/display/Graphics.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Tilemap.h"
#include "platform/display/Tileset.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Rectangle.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform::display;

namespace {

// The stage drawn by the application's own loop: frames come from step(), pixels are read back for checks.
TEST(StageRenderTest, TheLoopDrawsTheStageOnlyWhenItChanged)
{
    auto app = platform::app::Application::createHeadless(64, 48);
    ASSERT_NE(app, nullptr);
    auto stage = Stage::create(64, 48);
    stage->setColor(0x102030);
    app->setLoopClient(stage.get());
    auto dot = Bitmap::create(BitmapData::create(4, 4, true, 0xFFFF8000));
    dot->setX(10);
    dot->setY(20);
    stage->addChild(dot);

    app->step(100);
    Renderer& renderer = stage->renderer();
    ASSERT_EQ(renderer.frameWidth(), 64);
    auto frame = renderer.readPixels(0, 0, 64, 48);
    ASSERT_EQ(frame.size(), 64u * 48u);
    EXPECT_EQ(frame[20 * 64 + 10], 0xFFFF8000u);
    EXPECT_EQ(frame[0], 0xFF102030u) << "the stage colour fills the rest";

    uint64_t drawn = renderer.stats().framesDrawn;
    app->step(500);
    EXPECT_EQ(renderer.stats().framesDrawn, drawn) << "nothing changed, nothing drawn";

    dot->setX(30);
    app->step(100);
    EXPECT_EQ(renderer.stats().framesDrawn, drawn + 1);
    EXPECT_EQ(renderer.readPixels(30, 20, 1, 1).at(0), 0xFFFF8000u);
    EXPECT_EQ(renderer.readPixels(10, 20, 1, 1).at(0), 0xFF102030u);

    // What reaches the window is the same picture, upright (GL counts window rows from the bottom).
    dot->setY(5);
    ASSERT_TRUE(stage->render(64, 48));
    uint32_t shown = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(30, 48 - 1 - 5, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &shown);
    EXPECT_EQ(shown, 0xFFFF8000u);
    glReadPixels(30, 48 - 1 - 20, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &shown);
    EXPECT_EQ(shown, 0xFF102030u);
    app->setLoopClient(nullptr);
}

ShapePtr filledRect(double x, double y, double w, double h, uint32_t rgb, double alpha = 1)
{
    auto shape = Shape::create();
    shape->graphics()->beginFill(rgb, alpha);
    shape->graphics()->drawRect(x, y, w, h);
    shape->graphics()->endFill();
    return shape;
}

// The stage drawn by the loop into the window of its size, and the same stage drawn by a second renderer into a
// framebuffer of a test's own (a target that is not the window gets the renderer's own picture copied in).
struct TwoTargets {
    TwoTargets() : app(platform::app::Application::createHeadless(64, 48)), stage(Stage::create(64, 48))
    {
        stage->setColor(0x000000);
    }
    std::vector<uint32_t> inWindow()
    {
        stage->invalidate();
        EXPECT_TRUE(stage->render(64, 48));
        return stage->renderer().readPixels(0, 0, 64, 48);
    }
    std::vector<uint32_t> inOwnFramebuffer()
    {
        GlFramebuffer target;
        target.ensureSize(64, 48);
        target.bind();
        stage->invalidate();
        EXPECT_TRUE(other.renderStage(*stage, 64, 48));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return other.readPixels(0, 0, 64, 48);
    }
    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<Stage> stage;
    Renderer other;
};

// Clips (scissor rows), filters (drawn offscreen, then placed) and scrolled content land on the same pixels
// whether the stage is drawn straight into the window, whose rows count from the bottom, or into a picture.
TEST(StageRenderTest, TheWindowShowsTheSamePictureAsAnyOtherTarget)
{
    TwoTargets targets;
    ASSERT_NE(targets.app, nullptr);
    auto& stage = *targets.stage;
    stage.addChild(filledRect(0, 0, 64, 48, 0x203040));
    auto masked = Sprite::create();
    masked->addChild(Bitmap::create(BitmapData::create(30, 30, true, 0xFFFF8000)));
    auto mask = filledRect(3, 5, 11, 7, 0xFF0000);
    masked->addChild(mask);
    masked->setMask(mask);
    masked->setY(2);
    stage.addChild(masked);
    auto shadowed = Bitmap::create(BitmapData::create(8, 8, true, 0xFFFFFFFF));
    shadowed->setX(40);
    shadowed->setY(30);
    shadowed->setFilters({std::make_shared<DropShadowFilter>(4, 45, 0x00FF00, 1, 2, 2, 1, 1)});
    stage.addChild(shadowed);
    auto scrolled = Sprite::create();
    scrolled->addChild(filledRect(0, 0, 20, 20, 0x0000FF, 0.5));
    scrolled->setScrollRect(platform::geom::Rectangle(4, 0, 10, 6));
    scrolled->setX(20);
    scrolled->setY(38);
    stage.addChild(scrolled);

    auto window = targets.inWindow();
    auto own = targets.inOwnFramebuffer();
    ASSERT_EQ(window.size(), 64u * 48u);
    ASSERT_EQ(own.size(), window.size());
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(window[size_t(y * 64 + x)], own[size_t(y * 64 + x)]) << x << "," << y;
    EXPECT_EQ(window[size_t(8 * 64 + 5)], 0xFFFF8000u) << "inside the mask, 3 rows down";
    EXPECT_EQ(window[size_t(6 * 64 + 5)], 0xFF203040u) << "above the mask";
    EXPECT_EQ(window[size_t(14 * 64 + 5)], 0xFF203040u) << "below the mask";
    EXPECT_NE(window[size_t(41 * 64 + 50)], 0xFF203040u) << "the shadow falls down and right";
}

// A full-frame opaque rectangle drawn first is shown exactly as drawn; everything that is not one must still be
// blended, tinted, clipped or blended by its mode.
TEST(StageRenderTest, AFullFrameBackgroundShowsAsDrawn)
{
    struct Case {
        const char* name;
        std::function<void(Stage&)> build;
        int x, y;
        uint32_t expected;
        int tolerance;
    };
    const Case cases[] = {
        {"opaque, covering", [](Stage& s) { s.addChild(filledRect(-2, -2, 68, 52, 0xC03010)); }, 32, 24, 0xFFC03010, 0},
        {"half transparent", [](Stage& s) { s.addChild(filledRect(0, 0, 64, 48, 0xFF0000, 0.5)); }, 32, 24, 0xFF800000,
         1},
        {"not covering the corner", [](Stage& s) { s.addChild(filledRect(1, 1, 63, 47, 0xFF0000)); }, 0, 0, 0xFF000000,
         0},
        {"tinted",
         [](Stage& s) {
             auto rect = filledRect(0, 0, 64, 48, 0xFF0000);
             platform::geom::ColorTransform ct;
             ct.redMultiplier = 0.5;
             rect->setColorTransform(ct);
             s.addChild(rect);
         },
         32, 24, 0xFF800000, 1},
        {"multiplied onto black",
         [](Stage& s) {
             auto rect = filledRect(0, 0, 64, 48, 0xFF0000);
             rect->setBlendMode(BlendMode::MULTIPLY);
             s.addChild(rect);
         },
         32, 24, 0xFF000000, 0},
        {"under a clip",
         [](Stage& s) {
             auto holder = Sprite::create();
             holder->addChild(filledRect(0, 0, 64, 48, 0xFF0000));
             holder->setScrollRect(platform::geom::Rectangle(0, 0, 32, 48));
             s.addChild(holder);
         },
         40, 24, 0xFF000000, 0},
        {"after a picture it covers",
         [](Stage& s) {
             s.addChild(Bitmap::create(BitmapData::create(8, 8, true, 0xFF00FF00)));
             s.addChild(filledRect(0, 0, 64, 48, 0x0000FF));
         },
         4, 4, 0xFF0000FF, 0},
        {"under a picture",
         [](Stage& s) {
             s.addChild(filledRect(0, 0, 64, 48, 0x0000FF));
             s.addChild(Bitmap::create(BitmapData::create(8, 8, true, 0xFF00FF00)));
         },
         4, 4, 0xFF00FF00, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoTargets targets;
        ASSERT_NE(targets.app, nullptr);
        c.build(*targets.stage);
        targets.stage->renderer().resetStats();
        auto window = targets.inWindow();
        if (c.name == std::string("opaque, covering")) {
            EXPECT_EQ(targets.stage->renderer().stats().quads, 0u) << "the background is the frame's clear colour";
        }
        for (const auto& frame : {window, targets.inOwnFramebuffer()}) {
            ASSERT_EQ(frame.size(), 64u * 48u);
            uint32_t got = frame[size_t(c.y * 64 + c.x)];
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((c.expected >> shift) & 0xFF)), c.tolerance)
                    << std::hex << got;
        }
    }
}

// Opaque pictures (and the opaque rectangle of a raster in a transparent margin) are written without blending;
// anything that lets the target show through is blended as before. Either way the pixels are those drawn.
TEST(StageRenderTest, OpaquePicturesShowAsDrawnWithOrWithoutBlending)
{
    // A sheet whose left half is opaque green and whose right half is fully transparent.
    auto halfSheet = [] {
        auto sheet = BitmapData::create(16, 8, true, 0x00000000);
        sheet->fillRect(platform::geom::Rectangle(0, 0, 8, 8), 0xFF00FF00);
        return sheet;
    };
    auto tileOf = [&](double left) {
        auto map = Tilemap::create(64, 48, Tileset::create(halfSheet(), {platform::geom::Rectangle(left, 0, 8, 8)}));
        map->addTile(Tile::create(0, 4, 4));
        return map;
    };
    // A 20 x 20 rectangle at (10, 10) filled with an opaque 4 x 4 bitmap: its raster has a transparent margin.
    auto bitmapFilledRect = [](Stage& s) {
        auto shape = Shape::create();
        shape->graphics()->beginBitmapFill(BitmapData::create(4, 4, true, 0xFFC03010));
        shape->graphics()->drawRect(10, 10, 20, 20);
        shape->graphics()->endFill();
        s.addChild(shape);
    };
    struct Case {
        const char* name;
        std::function<void(Stage&)> build;
        uint64_t opaqueQuads;
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {"an opaque bitmap", [](Stage& s) { s.addChild(Bitmap::create(BitmapData::create(8, 8, true, 0xFF00FF00))); },
         1, 4, 4, 0xFF00FF00},
        {"a bitmap with a hole: the background shows through",
         [](Stage& s) {
             auto data = BitmapData::create(8, 8, true, 0xFF00FF00);
             data->setPixel32(4, 4, 0x00000000);
             s.addChild(Bitmap::create(data));
         },
         0, 4, 4, 0xFF203040},
        {"an opaque bitmap at half alpha",
         [](Stage& s) {
             auto bitmap = Bitmap::create(BitmapData::create(8, 8, true, 0xFF00FF00));
             bitmap->setAlpha(0.5);
             s.addChild(bitmap);
         },
         0, 4, 4, 0xFF109820},
        {"an opaque bitmap added",
         [](Stage& s) {
             auto bitmap = Bitmap::create(BitmapData::create(8, 8, true, 0xFF00FF00));
             bitmap->setBlendMode(BlendMode::ADD);
             s.addChild(bitmap);
         },
         0, 4, 4, 0xFF20FF40},
        {"a bitmap-filled rectangle, inside", bitmapFilledRect, 1, 12, 12, 0xFFC03010},
        {"a bitmap-filled rectangle, its margin keeps the background", bitmapFilledRect, 1, 9, 9, 0xFF203040},
        {"a tile of the opaque half", [&](Stage& s) { s.addChild(tileOf(0)); }, 1, 6, 6, 0xFF00FF00},
        {"a tile of the transparent half", [&](Stage& s) { s.addChild(tileOf(8)); }, 0, 6, 6, 0xFF203040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoTargets targets;
        ASSERT_NE(targets.app, nullptr);
        // A background of its own colour, which a margin written over it would replace by transparent black.
        targets.stage->addChild(filledRect(0, 0, 64, 48, 0x203040));
        c.build(*targets.stage);
        targets.stage->renderer().resetStats();
        auto window = targets.inWindow();
        EXPECT_EQ(targets.stage->renderer().stats().opaqueQuads, c.opaqueQuads);
        for (const auto& frame : {window, targets.inOwnFramebuffer()}) {
            ASSERT_EQ(frame.size(), 64u * 48u);
            uint32_t got = frame[size_t(c.y * 64 + c.x)];
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((c.expected >> shift) & 0xFF)), 1)
                    << std::hex << got;
        }
    }
}

} // namespace
