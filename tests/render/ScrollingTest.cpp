// Scrolling, parallax placement of background containers and the repeating background textures with their
// fills, read back from the textures and from the rasterised background canvas.

#include "app/Grid.h"
#include "platform/display/Graphics.h"
#include "render/SurfaceFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using game::ILevel;
using leveltest::SurfaceFixture;

namespace {

class Scrolling : public SurfaceFixture {
protected:
    // The background canvas as straight ARGB pixels.
    platform::display::Graphics::Raster canvas()
    {
        return surface->bgCanvas->graphics()->rasterize(1, 1, false, false);
    }
    static uint32_t at(const platform::display::Graphics::Raster& r, int x, int y)
    {
        // The raster need not start at (0, 0), so its left and top are taken off first: with left
        // -20, top 0 and width 100, the pixel (5, 2) is at index 2 * 100 + 25 = 225. The point
        // must lie inside the raster, as nothing checks it here.
        return r.pixels[size_t(y - r.top) * size_t(r.width) + size_t(x - r.left)];
    }
};

// The first filled container moves by the parallax percentage, and each further filled one by an
// equal step more. The step divides the rest up to 100 by the number of containers, empty ones
// included: at 40 with three containers it is 20, giving 40, 60 and 80 %. An empty container stays
// at 0 and uses up no step, so in the second case layer 3 gets 60 %.
TEST_F(Scrolling, ParallaxMovesWholeContainersByTheirShare)
{
    struct Case {
        const char* name;
        int parallax;
        std::vector<int> filledLayers; // game layers with a background entity
        int containers; // child containers of the background set
        std::vector<std::pair<double, double>> positions;
    };
    // scroll (-100, -50), background offset (10, 20): containers follow their share of (-110, -70).
    const Case cases[] = {
        {"three filled", 40, {1, 2, 3}, 3, {{-44, -28}, {-66, -42}, {-88, -56}}},
        {"middle one empty", 40, {1, 3}, 3, {{-44, -28}, {0, 0}, {-66, -42}}},
        {"no parallax", 0, {1}, 1, {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        level.bgLayer->setX(10);
        level.bgLayer->setY(20);
        for (int layer = 1; layer <= c.containers; ++layer) {
            auto e = place(makeClass(layer), ILevel::MAP_BG);
            // Taking the entity out again leaves its container in place but empty, which is how a
            // case gets a gap between filled layers.
            if (std::find(c.filledLayers.begin(), c.filledLayers.end(), layer) == c.filledLayers.end())
                unplace(e, ILevel::MAP_BG);
        }
        surface->parallax = c.parallax;
        surface->scroll = math::Vector2D(-100, -50);
        surface->render();
        ASSERT_EQ(surface->bgLayer->numTiles(), c.containers);
        for (int i = 0; i < c.containers; ++i) {
            EXPECT_DOUBLE_EQ(child(*surface->bgLayer, i).x(), c.positions[size_t(i)].first) << i;
            EXPECT_DOUBLE_EQ(child(*surface->bgLayer, i).y(), c.positions[size_t(i)].second) << i;
        }
        // The foreground takes the full scroll less the background offset, -100 - 10 and -50 - 20.
        // The background set itself stays at 0 because only its children move.
        EXPECT_EQ(surface->fgLayer->x(), -110);
        EXPECT_EQ(surface->fgLayer->y(), -70);
        EXPECT_EQ(surface->bgLayer->x(), 0);
        EXPECT_EQ(surface->uiLayer->x(), 0);
    }
}

TEST_F(Scrolling, UiEntitiesArePreRenderedEveryFrameAndStayOnTheView)
{
    auto ui = place(makeClass(1), ILevel::MAP_UI, 5, 5);
    // Compared as a difference, so a pre-render done while placing the entity would not upset the
    // count.
    const int before = ui->preRenders;
    surface->scroll = math::Vector2D(-300, 0);
    surface->render();
    surface->render();
    EXPECT_EQ(ui->preRenders, before + 2);
    EXPECT_EQ(surface->uiLayer->x(), 0);
    // In sprite mode the foreground still follows and UI entities still pre-render; backgrounds stay.
    auto bg = place(makeClass(1), ILevel::MAP_BG);
    surface->set_spriteMode(true);
    surface->parallax = 50;
    surface->render();
    // In tile mode this container would sit at half the scroll, -150.
    EXPECT_EQ(child(*surface->bgLayer, 0).x(), 0);
    EXPECT_EQ(surface->fgLayer->x(), -300);
    EXPECT_EQ(ui->preRenders, before + 3);
}

TEST_F(Scrolling, RepeatFillsShiftByEachLayersShareOfTheBackgroundScroll)
{
    place(makeClass(1, 32, 32, 0xFFFF0000), ILevel::MAP_BG, 0, 0);
    place(makeClass(3, 32, 32, 0xFF0000FF), ILevel::MAP_BG, 200, 0);
    surface->repeatBG = true;
    surface->parallax = 50;
    surface->bgScroll = math::Vector2D(-40, 0);
    surface->render();
    // Keys are game layers less one, and layer 2, which has no entity, gets no key. The share
    // therefore steps by 50 / 2 = 25 % over two textures.
    ASSERT_EQ(surface->bgRepeatLayerKeys, (std::vector<int>{0, 2}));
    EXPECT_FALSE(surface->bgLayer->visible());

    // Layer 1 by 50 % (-20 px), layer 3 by 75 % (-30 px); fills repeat across the view.
    auto r = canvas();
    struct Probe {
        int x, y;
        uint32_t argb;
    };
    // The red picture covers 0..32 and lands on -20..12, so x 11 is filled and 12 is clear; its
    // next copy, one texture width of 960 on, starts at 940 and covers 945. The blue one moves
    // from 200..232 to 170..202. At y 40 the probe is below both pictures.
    const Probe probes[] = {
        {5, 5, 0xFFFF0000},   {11, 5, 0xFFFF0000}, {12, 5, 0},  {945, 5, 0xFFFF0000}, {170, 5, 0xFF0000FF},
        {201, 5, 0xFF0000FF}, {202, 5, 0},         {169, 5, 0}, {5, 40, 0},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        uint32_t pixel = at(r, p.x, p.y);
        if (p.argb == 0) {
            // Only alpha is compared, since the colour bits of a fully transparent pixel do not
            // show.
            EXPECT_EQ(pixel >> 24, 0u);
        } else {
            EXPECT_EQ(pixel, p.argb);
        }
    }
}

TEST_F(Scrolling, TexturesGrowRightAndDownToTheCap)
{
    app::Grid::set_size(32);
    struct Case {
        const char* name;
        double x, y;
        double scale;
        int width, height;
    };
    // A texture is at least as large as the view and grows to the picture's right and bottom edge:
    // 700 + 32 gives 732, while 5000 + 32 is cut to 4096. The scaled case has to stay last,
    // because the check after the loop reads the texture it leaves behind.
    const Case cases[] = {
        {"inside the view", 100, 100, 1, 960, 640},
        {"left of and above the view", -50, -50, 1, 960, 640},
        {"beyond the cap", 5000, 100, 1, 4096, 640},
        {"below the view", 0, 700, 1, 960, 732},
        // Scaled pictures are placed by their grid cell: cell (100, 0) centres at 3216, drawn 64 wide.
        {"scaled", 0, 0, 2, 3248, 640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        auto e = place(makeClass(1, 32, 32, 0xFFFF0000), ILevel::MAP_BG, c.x, c.y);
        if (c.scale != 1) {
            e->image->setScaleX(c.scale);
            e->image->setScaleY(c.scale);
            e->gridPos = math::Vector2D(100, 0);
        }
        surface->repeatBG = true;
        surface->render();
        ASSERT_EQ(surface->bgRepeatLayers->count(0), 1u);
        auto& texture = *surface->bgRepeatLayers->at(0);
        EXPECT_EQ(texture.width(), c.width);
        EXPECT_EQ(texture.height(), c.height);
    }
    // The scaled picture is centred on its cell at twice its size (3184..3248 across, -16..48 down, cut at 0).
    auto& scaled = *surface->bgRepeatLayers->at(0);
    EXPECT_EQ(scaled.getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000u), platform::geom::Rectangle(3184, 0, 64, 48));
    // The grid size is shared beyond this test, so it is put back to 0 for the tests that follow.
    app::Grid::set_size(0);
}

TEST_F(Scrolling, CleanTexturesAreNotRenderedAgainAndReRendersStartClear)
{
    testsupport::LogCapture log;
    // Half-transparent on purpose: drawing over an uncleared texture would raise the alpha above
    // 0x80, which an opaque picture could not reveal.
    auto& cls = makeClass(1, 32, 32, 0x80FF0000);
    auto kept = place(cls, ILevel::MAP_BG, 0, 0);
    auto gone = place(cls, ILevel::MAP_BG, 100, 0);
    surface->repeatBG = true;
    surface->render();
    surface->render();
    surface->render();
    EXPECT_EQ(log.count("|    RE-RENDERING BG TEXTURES    |"), 1u);
    EXPECT_EQ(log.count("*** BUILD REPEAT LAYERS ***"), 1u);
    auto texture = surface->bgRepeatLayers->at(0);
    EXPECT_EQ(texture->getPixel32(110, 10), 0x80FF0000u);

    // A removal re-renders the same textures: the removed picture is gone, the kept one has not darkened.
    unplace(gone, ILevel::MAP_BG);
    surface->render();
    EXPECT_EQ(log.count("|    RE-RENDERING BG TEXTURES    |"), 2u);
    EXPECT_EQ(surface->bgRepeatLayers->at(0), texture);
    EXPECT_EQ(texture->getPixel32(110, 10) >> 24, 0u);
    EXPECT_EQ(texture->getPixel32(10, 10), 0x80FF0000u);

    // bgDirty builds fresh textures.
    surface->bgDirty();
    surface->render();
    EXPECT_EQ(log.count("*** BUILD REPEAT LAYERS ***"), 2u);
    EXPECT_NE(surface->bgRepeatLayers->at(0), texture);
}

TEST_F(Scrolling, EntityOfALayerWithoutTextureIsSkippedWithItsLine)
{
    auto first = place(makeClass(1, 32, 32, 0xFFFF0000), ILevel::MAP_BG, 0, 0);
    surface->repeatBG = true;
    surface->render();
    testsupport::LogCapture log;
    // The textures were built when only layer 1 had an entity. Placing this one re-renders them
    // without building a new one, so layer 2 has nowhere to draw and layer 1 must come through
    // intact.
    place(makeClass(2, 32, 32, 0xFF00FF00), ILevel::MAP_BG, 50, 0);
    surface->render();
    EXPECT_TRUE(log.hasMessage("ERROR - invalid parallax layer:2"));
    EXPECT_EQ(surface->bgRepeatLayers->at(0)->getPixel32(5, 5), 0xFFFF0000u);
}

} // namespace

TEST_F(Scrolling, StillFillsKeepTheirDrawingAndAScrollOrReRenderRedrawsIt)
{
    auto kept = place(makeClass(1, 32, 32, 0xFFFF0000), ILevel::MAP_BG, 0, 0);
    surface->repeatBG = true;
    surface->parallax = 50;
    surface->bgScroll = math::Vector2D(-40, 0);
    surface->render();
    auto* g = surface->bgCanvas->graphics();
    // The version changes when the drawing does, so comparing it shows whether a render touched
    // the canvas without comparing pixels.
    const uint64_t drawn = g->version();
    surface->render();
    surface->render();
    EXPECT_EQ(g->version(), drawn) << "a still camera leaves the drawing (and its raster) alone";

    surface->bgScroll = math::Vector2D(-42, 0);
    surface->render();
    EXPECT_NE(g->version(), drawn);
    EXPECT_EQ(at(canvas(), 10, 5), 0xFFFF0000u) << "the fill moved by half the scroll: 21 px";
    EXPECT_EQ(at(canvas(), 11, 5) >> 24, 0u);

    // Another picture re-renders the same texture; the unchanged fill shows it at once.
    const uint64_t scrolled = g->version();
    unplace(kept, ILevel::MAP_BG);
    place(makeClass(1, 32, 32, 0xFF00FF00), ILevel::MAP_BG, 64, 0);
    surface->render();
    EXPECT_NE(g->version(), scrolled);
    // The new picture starts at 64 and is shifted by the same 21 px, so it covers 43..75 and the
    // probe falls at 48. The check after it makes sure the old picture's place is clear.
    EXPECT_EQ(at(canvas(), 64 - 21 + 5, 5), 0xFF00FF00u);
    EXPECT_EQ(at(canvas(), 5, 5) >> 24, 0u);

    // Sprite mode clears the canvas; back in tile mode the fills are drawn again.
    surface->set_spriteMode(true);
    surface->set_spriteMode(false);
    surface->render();
    EXPECT_EQ(at(canvas(), 64 - 21 + 5, 5), 0xFF00FF00u);
}
