// The HUD widgets drawn headless and read back as pixels: the rounded window without title bar and its colour
// change, the flat button's width, its unchanged look under the pointer and while pressed, and the outlined
// bar's fill.

#include "components/BitmapLabel.h"
#include "components/Component.h"
#include "components/KitFixture.h"
#include "components/Style.h"
#include "platform/display/Lib.h"
#include "platform/display/RenderFixture.h"
#include "platform/events/MouseEvent.h"
#include "support/SyntheticInput.h"
#include "ui/hud/HUDButton.h"
#include "ui/hud/HUDProgressBar.h"
#include "ui/hud/HUDWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ui::hud;
using components::Component;

namespace {

// Builds HUD widgets under a root clip, renders the stage in an offscreen GL context and compares
// the pixels read back. Widgets put their layout off until Component::drawAll, so most tests
// create, set, call drawAll and only then take a frame. Pointer input enters through the stage, as
// real input would, and reaches the widgets by hit testing. STAGE is the opaque black background,
// so a pixel equal to it means that nothing was drawn there. The GL context, styles, font cache
// and pending draws are shared between tests, which is why set-up and teardown put them in order.
constexpr uint32_t STAGE = 0xFF000000;

class HudWidgetsTest : public ::testing::Test {
protected:
    static constexpr int W = 320;
    static constexpr int H = 240;

    // Created on first use and kept for all tests. It returns the pointer itself, so SetUp can
    // report a missing context before using it.
    static std::unique_ptr<platform::display::HeadlessGlContext>& context()
    {
        static auto ctx = platform::display::HeadlessGlContext::create();
        return ctx;
    }

    void SetUp() override
    {
        ASSERT_NE(context(), nullptr) << "no GL context";
        context()->makeCurrent();
        // Runs draws still pending from earlier components before the style and font below change
        // under them.
        Component::drawAll();
        components::Style::resetToInitial();
        components::Style::setStyle("nord-dark");
        // Caption widths are measured in this font, and the button tests depend on them.
        components::BitmapLabel::fontCache()["din_ui"] = kittest::loadDinUi();
        stage = platform::display::Stage::create(W, H);
        stage->setColor(0x000000);
        root = platform::display::Lib::attachRoot(stage);
    }
    void TearDown() override
    {
        // Pending draws run while this test's stage still exists; only then is the current Lib
        // cleared.
        Component::drawAll();
        platform::display::Lib::setCurrent(nullptr);
    }

    std::vector<uint32_t> frame()
    {
        renderer.renderStage(*stage, W, H);
        return renderer.readPixels(0, 0, W, H);
    }
    // Pixels are stored row by row: (120, 80) is index 80 * 320 + 120 = 25720. Nothing checks the
    // range, so x must stay below W and y below H.
    static uint32_t at(const std::vector<uint32_t>& f, int x, int y) { return f[size_t(y) * W + size_t(x)]; }
    // Allows a channel distance of 8 for blending and rounding. Background pixels are compared
    // exactly instead.
    static bool near(uint32_t pixel, uint32_t rgb) { return rendertest::channelDistance(pixel, 0xFF000000 | rgb) <= 8; }
    void moveTo(int x, int y) { stage->handleInput(testsupport::mouseMotion(x, y)); }
    void button(bool down, int x, int y) { stage->handleInput(testsupport::mouseButton(down, x, y)); }

    platform::display::StagePtr stage;
    platform::display::MovieClipPtr root;
    platform::display::Renderer renderer;
};

} // namespace

TEST_F(HudWidgetsTest, WindowShowsOnlyItsRoundedPanelAndRepaintsAtOnceInANewColour)
{
    auto window = HUDWindow::create(root.get(), 20, 10, "Alert");
    // With y = 10 the visible panel runs from 30 to 120 and x from 20 to 220. So (120, 20) lies in
    // the hidden bar, (20, 30) is the panel's corner and (120, 122) is just below it.
    window->setSize(200, 110);
    Component::drawAll();
    auto f = frame();
    // The panel starts 20 px below the window's y; the title bar above it is hidden.
    EXPECT_TRUE(near(at(f, 120, 80), 0x202020)) << std::hex << at(f, 120, 80);
    EXPECT_EQ(at(f, 120, 20), STAGE) << "no title bar";
    EXPECT_EQ(at(f, 20, 30), STAGE) << "rounded corner leaves the corner pixel";
    EXPECT_TRUE(near(at(f, 28, 38), 0x202020));
    EXPECT_EQ(at(f, 120, 122), STAGE) << "110 high including the hidden 20 px bar";
    EXPECT_FALSE(window->get_titleBar()->visible());

    window->set_bgColor(0x3366CC);
    f = frame(); // no draw pass in between
    EXPECT_TRUE(near(at(f, 120, 80), 0x3366CC)) << std::hex << at(f, 120, 80);
    EXPECT_EQ(window->get_color(), 0x3366CC);
}

TEST_F(HudWidgetsTest, ButtonIsCaptionPlusPaddingWideAndAtLeastForty)
{
    struct Case {
        std::string caption;
    };
    const std::vector<Case> cases = {{"OK"}, {"i"}, {"Button Message"}, {"A much longer caption for the button"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        auto b = HUDButton::create(root.get(), 10, 100, c.caption);
        b->set_color(0x666666);
        Component::drawAll();
        const int captionWidth = static_cast<int>(b->caption()->get_width());
        ASSERT_GT(captionWidth, 0);
        // A 12 px caption needs 12 + 20 = 32 and gets the minimum of 40; a 100 px one gets 120.
        const int expected = std::max(captionWidth + 2 * HUDButton::W_PAD, HUDButton::W_MIN);
        EXPECT_EQ(b->get_width(), expected);
        // The caption's x is its middle, rounded half up: a width of 45 gives floor(22.5 + 0.5) =
        // 23.
        EXPECT_EQ(b->caption()->x(), std::floor(expected / 2.0 + 0.5)) << "caption centred, whole pixels";
        auto f = frame();
        EXPECT_TRUE(near(at(f, 10 + 4, 110), 0x666666)) << std::hex << at(f, 14, 110);
        EXPECT_TRUE(near(at(f, 10 + expected - 4, 110), 0x666666));
        EXPECT_EQ(at(f, 10 + expected + 2, 110), STAGE);
        // The next button goes to the same place, so this one must not show through or widen the
        // painted area.
        root->removeChild(b);
    }
}

TEST_F(HudWidgetsTest, ShortCaptionGivesFortyAndLongOneItsWidthPlusTwenty)
{
    // A caption of about 12 px and one of about 100 px, measured in din_ui at the kit's size.
    auto small = HUDButton::create(root.get(), 0, 0, "OK");
    Component::drawAll();
    // Below 20 px the caption and its padding stay under 40, so the minimum decides the width.
    ASSERT_LT(small->caption()->get_width(), 20);
    EXPECT_EQ(small->get_width(), 40);
    EXPECT_EQ(small->caption()->x(), 20);

    auto wide = HUDButton::create(root.get(), 0, 40, "Hundred pixels wide");
    Component::drawAll();
    const int w = static_cast<int>(wide->caption()->get_width());
    ASSERT_GT(w, 60);
    EXPECT_EQ(wide->get_width(), w + 20);
}

TEST_F(HudWidgetsTest, ButtonLooksTheSameUnderThePointerAndPressedAndClickCallsItsHandler)
{
    int clicks = 0;
    auto b = HUDButton::create(root.get(), 40, 40, "Click Me.",
                               platform::events::Listener::function([&](platform::events::Event&) { ++clicks; }));
    b->set_color(0x446688);
    b->set_textColor(0xCCCCCC);
    Component::drawAll();
    // Whole frames are compared with this one, so a change in any pixel, caption included, fails
    // the test.
    const auto idle = frame();
    moveTo(50, 50);
    Component::drawAll();
    EXPECT_EQ(frame(), idle) << "unchanged under the pointer";
    // Shows that the move did reach the button; without it an unchanged frame would prove nothing.
    EXPECT_TRUE(b->isOver());
    button(true, 50, 50);
    Component::drawAll();
    EXPECT_EQ(frame(), idle) << "unchanged while pressed";
    button(false, 50, 50);
    Component::drawAll();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(frame(), idle);
    moveTo(300, 200);
    EXPECT_FALSE(b->isOver());
}

TEST_F(HudWidgetsTest, ProgressBarFillsValueOverMaximumOfItsInnerLength)
{
    auto bar = HUDProgressBar::create(root.get(), 10, 10);
    // The two colours are plain fields, set here before the explicit draw that paints with them.
    bar->frameColor = 0x00FF00;
    bar->barColor = 0xFF0000;
    bar->set_maximum(10);
    bar->set_value(5);
    bar->draw();
    EXPECT_EQ(bar->get_width(), 100);
    EXPECT_EQ(bar->get_height(), 10);
    EXPECT_DOUBLE_EQ(bar->bar()->scaleX(), 0.5);
    // Counts red pixels along row 15, the middle of the 10 px high bar, over its full width of
    // 100.
    auto redRun = [&](const std::vector<uint32_t>& f) {
        int n = 0;
        for (int x = 10; x < 110; ++x) n += near(at(f, x, 15), 0xFF0000) ? 1 : 0;
        return n;
    };
    auto f = frame();
    // 97 x 0.5 = 48.5 px of bar; the frame is 2 px of green round an open middle.
    EXPECT_NEAR(redRun(f), 48.5, 1.0);
    // At half value the red ends near x = 60, so column 80 shows the empty part: frame at the top
    // and bottom rows, background between them.
    EXPECT_TRUE(near(at(f, 80, 10), 0x00FF00)) << std::hex << at(f, 80, 10);
    EXPECT_TRUE(near(at(f, 80, 19), 0x00FF00)) << std::hex << at(f, 80, 19);
    EXPECT_TRUE(near(at(f, 109, 15), 0x00FF00)) << std::hex << at(f, 109, 15);
    EXPECT_EQ(at(f, 80, 15), STAGE) << "the game shows through the frame";

    // No draw call follows, so the new fill must reach the next frame through the setter alone.
    bar->set_value(15);
    EXPECT_EQ(bar->get_value(), 10) << "clamped to the maximum";
    f = frame();
    EXPECT_NEAR(redRun(f), 97, 1.5);
}

TEST_F(HudWidgetsTest, OnlyTheButtonsFaceTakesTheClick)
{
    int clicks = 0;
    auto b = HUDButton::create(root.get(), 40, 40, "OK",
                               platform::events::Listener::function([&](platform::events::Event&) { ++clicks; }));
    Component::drawAll();
    ASSERT_EQ(b->get_width(), 40);
    ASSERT_EQ(b->get_height(), 20);
    // The face covers x 40 to 80 and y 40 to 60. (78, 58) is just inside it, (85, 50) is 5 px to
    // the right, and (139, 139) lies within a 100 x 100 tile starting at 40.
    struct Case {
        int x, y, clicks;
    };
    // The hidden kit tiles keep their first size (100 x 100) and take no pointer; the caption below the face neither.
    const Case cases[] = {{60, 50, 1}, {44, 44, 1},   {78, 58, 1},  {85, 50, 0},
                          {60, 65, 0}, {130, 130, 0}, {139, 139, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        clicks = 0;
        moveTo(c.x, c.y);
        button(true, c.x, c.y);
        button(false, c.x, c.y);
        EXPECT_EQ(clicks, c.clicks);
        // Leaves the button, so that each case enters from outside.
        moveTo(300, 200);
    }
}
