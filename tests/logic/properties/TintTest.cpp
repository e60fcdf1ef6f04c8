// Enabled, Colors and Blending: a body taken out of the simulation stops in the air and falls on once put back;
// colour multipliers and blend modes read back as drawn pixels of the level.

#include "ActionFixture.h"
#include "platform/display/Renderer.h"
#include "platform/display/Tile.h"
#include "platform/physics/Body.h"

#include <cstdlib>

namespace actiontest {
namespace {

// Sends signals to Enabled, Colors and Blending nodes and checks the outcome on the body, on the
// tile and in rendered pixels. The same graph is built on three classes so that tests can pick a
// still, a falling or a bodiless entity. All outputs of a node lead to one recorder, so its values
// appear in the order sent. Pixel checks run a frame first, then draw the stage again through the
// fixture's own renderer and read one pixel back.
class TintTest : public ActionGame {
protected:
    void SetUp() override
    {
        ActionGame::SetUp();
        for (int classId : {11, 12, 15})
            build(classId,
                  Value::array({node("logic.properties.Enabled", "enabled", 2, 2),
                                node("logic.properties.Colors", "colors", 4, 4),
                                node("logic.properties.Blending", "blend", 1, 1), recorder("enabled"),
                                recorder("colors"), recorder("blend")}),
                  Value::array({link("enabled", 0, "enabled"), link("enabled", 1, "enabled"),
                                link("colors", 0, "colors"), link("colors", 1, "colors"), link("colors", 2, "colors"),
                                link("colors", 3, "colors"), link("blend", 0, "blend")}));
        // With the world at the origin, a level position is also the stage pixel to read, which
        // pixelAt relies on.
        world->setX(0);
        world->setY(0);
    }
    // The pixel drawn at a level position after the next processed frame.
    uint32_t pixelAt(int x, int y)
    {
        // The frame carries the changes made by signals over to what is drawn, so it has to come
        // before the drawing.
        frames(1);
        // The frame's own drawing cleared the stage's change mark: draw it again for this renderer.
        stage->invalidate();
        renderer.renderStage(*stage, 640, 480);
        auto px = renderer.readPixels(x, y, 1, 1);
        return px.empty() ? 0 : px[0];
    }
    // Colours are packed as ARGB: shift 24 gives alpha, 16 red, 8 green and 0 blue.
    static int channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
    // Allows 2 steps per channel for rounding in blending. The hex value in the message shows the
    // whole pixel when one channel is off.
    static void expectNear(uint32_t got, int a, int r, int g, int b)
    {
        EXPECT_NEAR(channel(got, 24), a, 2) << std::hex << got;
        EXPECT_NEAR(channel(got, 16), r, 2) << std::hex << got;
        EXPECT_NEAR(channel(got, 8), g, 2) << std::hex << got;
        EXPECT_NEAR(channel(got, 0), b, 2) << std::hex << got;
    }
    // Repeats the fixture's colour for a class, with full alpha. Class 11 gives 0xFF7A415D: red
    // 122, green 65, blue 93. The product must stay within 24 bits or it would spill into alpha,
    // which holds up to class 23.
    static uint32_t classColour(int classId) { return 0xFF000000u | static_cast<uint32_t>(classId * 0x0B1D37); }
    platform::display::Renderer renderer;
};

TEST_F(TintTest, DisabledBodyStopsInTheAirAndFallsOnWhenEnabledAgain)
{
    frames(3);
    testsupport::LogCapture log;
    // Input 1 disables and input 0 enables. The value has no say in it and is only passed on,
    // which is why 4 and 6 come out unchanged.
    signal(12, "enabled", 103, 4, 1);
    EXPECT_TRUE(log.contains("[Enabled] :false"));
    EXPECT_EQ(nape(103).body->space(), nullptr);
    // Read after disabling, so any drift during the next five frames would show as a difference.
    const double y = nape(103).get_fastPos().y;
    frames(5);
    EXPECT_EQ(nape(103).get_fastPos().y, y) << "out of the simulation it stays where it was";
    signal(12, "enabled", 103, 6, 0);
    EXPECT_TRUE(log.contains("[Enabled] :true"));
    frames(5);
    EXPECT_GT(nape(103).get_fastPos().y, y) << "back in, it falls on";
    EXPECT_EQ(valuesOf("enabled"), (std::vector<int>{4, 6}));
}

TEST_F(TintTest, EnabledOnABodilessEntityLogsAndPassesOn)
{
    testsupport::LogCapture log;
    // Entity 106 has no body to take out of a space, yet the node must still log and pass the
    // signal on.
    signal(15, "enabled", 106, 2, 1);
    EXPECT_TRUE(log.contains("[Enabled] :false"));
    EXPECT_EQ(valuesOf("enabled"), std::vector<int>{2});
}

TEST_F(TintTest, ColourMultipliersShowInTheDrawnPixels)
{
    const uint32_t c = classColour(11);
    // Taken at a spot away from the entity, as the reference for what shows through it once it is
    // half transparent.
    const uint32_t background = pixelAt(300, 300);
    const uint32_t plain = pixelAt(80, 80);
    expectNear(plain, 255, channel(c, 16), channel(c, 8), channel(c, 0));
    EXPECT_FALSE(entity(101)->tile->colorTransform().has_value()) << "no colour transform before the first signal";

    signal(11, "colors", 101, 250, 2);
    EXPECT_EQ(entity(101)->tile->colorTransform()->redMultiplier, 1) << "the other multipliers start at 1";
    EXPECT_EQ(entity(101)->tile->colorTransform()->blueMultiplier, 2.5);
    // The multiplier is the value divided by 100, so 250 gives 2.5. Blue 93 becomes 93 * 5 / 2 =
    // 232, and the minimum covers colours that would pass 255.
    expectNear(pixelAt(80, 80), 255, channel(c, 16), channel(c, 8), std::min(255, channel(c, 0) * 5 / 2));

    // Sets red, green and blue to 0 one by one, leaving an opaque black tile because alpha is
    // untouched.
    for (int input : {0, 1, 2}) signal(11, "colors", 101, 0, input);
    expectNear(pixelAt(80, 80), 255, 0, 0, 0);

    signal(11, "colors", 101, 50, 3);
    const uint32_t half = pixelAt(80, 80);
    // The tile is black by now, so at alpha 0.5 it adds nothing and half of the background is
    // left.
    expectNear(half, 255, channel(background, 16) / 2, channel(background, 8) / 2, channel(background, 0) / 2);
    EXPECT_EQ(valuesOf("colors"), (std::vector<int>{250, 0, 0, 0, 50}));

    received().clear();
    signal(11, "colors", 101, 10, 4);
    EXPECT_TRUE(received().empty()) << "an unknown channel changes nothing and sends nothing";
    // Alpha keeps the 0.5 set before, so the unknown input didn't fall through to the last
    // channel.
    EXPECT_EQ(entity(101)->tile->colorTransform()->alphaMultiplier, 0.5);
}

TEST_F(TintTest, BlendModeNumbersClampIntoTheFiveModes)
{
    struct Row {
        int value;
        platform::display::BlendMode mode;
        int sent;
        // The log shows the number as received, with null when it is outside 0 to 4, while the
        // output sends the clamped one: 9 is logged as 9/null and sent as 4.
        const char* logged;
    } rows[] = {{9, platform::display::BlendMode::SCREEN, 4, "Blendmode:9/null"},
                {-1, platform::display::BlendMode::NORMAL, 0, "Blendmode:-1/null"},
                {1, platform::display::BlendMode::ADD, 1, "Blendmode:1/1 - add"},
                {3, platform::display::BlendMode::MULTIPLY, 3, "Blendmode:3/3 - multiply"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        received().clear();
        testsupport::LogCapture log;
        signal(11, "blend", 101, r.value, 0);
        EXPECT_TRUE(log.contains(r.logged));
        EXPECT_EQ(entity(101)->tile->blendMode(), r.mode);
        EXPECT_EQ(valuesOf("blend"), std::vector<int>{r.sent});
    }
}

TEST_F(TintTest, ScreenBlendLightensTheDrawnPixel)
{
    const uint32_t c = classColour(11);
    const uint32_t background = pixelAt(300, 300);
    signal(11, "blend", 101, 9, 0);
    const uint32_t got = pixelAt(80, 80);
    // The screen formula in whole numbers: 122 over 100 gives 255 - 133 * 155 / 255 = 175. The
    // result is never darker than either input.
    auto screen = [](int a, int b) { return 255 - (255 - a) * (255 - b) / 255; };
    expectNear(got, 255, screen(channel(c, 16), channel(background, 16)), screen(channel(c, 8), channel(background, 8)),
               screen(channel(c, 0), channel(background, 0)));
}

} // namespace
} // namespace actiontest
