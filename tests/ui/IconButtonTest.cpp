// Icon buttons: the icon fitted to the grid cell, the layout of icon and caption for both placements, and an
// icon given by path that the button loads itself.
#include "ui/IconButton.h"

#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "components/KitFixture.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

using platform::display::BitmapData;
using ui::IconButton;
using ui::IconButtonAlign;

namespace {

// The grid size is static state that outlives a test, so it is set to 32 after the base set-up and
// put back to 0 before the base tear-down. The buttons fit their icons to this cell.
class IconButtonTest : public kittest::KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        app::Grid::set_size(32);
    }
    void TearDown() override
    {
        app::Grid::set_size(0);
        KitFixture::TearDown();
    }
    static platform::display::BitmapDataPtr picture(int w, int h) { return BitmapData::create(w, h, true, 0xFF336699); }
};

} // namespace

// Beside the caption, the expected button height is the drawn icon height plus 4 above and below,
// so 16 gives 24, and the caption starts at 4 + 16 + 4 = 24. With the caption under the icon, the
// height stays as passed and the icon is centred in the width of 100: 24 wide, it starts at (100 -
// 24) / 2 = 38.
TEST_F(IconButtonTest, LayoutOfIconAndCaption)
{
    struct Case {
        const char* what;
        int iconW, iconH;
        IconButtonAlign align;
        // In the LabelBottom rows the icon is expected at (height - icon height - offset) / 2 and
        // the caption at (height + offset) / 2. For 48, 24 and 12 that is 6 and 30; offset 39
        // gives -7.5 and 43.5.
        int labelOffset;
        int height;
        platform::geom::Point iconOffset;
        // One factor for both axes: 64 x 48 shrinks by 32 / 64 = 0.5 to 32 x 24, which makes the
        // button 24 + 8 = 32 high. A 20 x 20 picture is not enlarged and stays at 1.
        double scale; // of the icon
        double buttonW, buttonH, iconX, iconY, captionX, captionY;
    };
    const Case cases[] = {
        {"defaults, 16 x 16", 16, 16, IconButtonAlign::LabelRight, 32, 20, {}, 1, 100, 24, 4, 4, 24, 4},
        {"under, offset 12, 48 high", 24, 24, IconButtonAlign::LabelBottom, 12, 48, {}, 1, 100, 48, 38, 6, 50, 30},
        {"offset 39 gives halves", 24, 24, IconButtonAlign::LabelBottom, 39, 48, {}, 1, 100, 48, 38, -7.5, 50, 43.5},
        {"64 x 48 fitted to the cell", 64, 48, IconButtonAlign::LabelRight, 32, 20, {}, 0.5, 100, 32, 4, 4, 40, 8},
        {"20 x 20 fits", 20, 20, IconButtonAlign::LabelRight, 32, 20, {}, 1, 100, 28, 4, 4, 28, 6},
        {"the shift moves the icon only",
         24,
         24,
         IconButtonAlign::LabelBottom,
         12,
         48,
         {3, -2},
         1,
         100,
         48,
         41,
         4,
         50,
         30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = IconButton::create(root.get(), picture(c.iconW, c.iconH), 0, 0, "Go", {}, true, 4, 16, 100, c.height);
        // Placement and offsets are set after creation but before the draw pass, which is what
        // lays the button out.
        b->set_labelAlign(c.align);
        b->labelOffset = c.labelOffset;
        b->iconOffset = c.iconOffset;
        components::Component::drawAll();
        ASSERT_NE(b->icon, nullptr);
        EXPECT_EQ(b->icon->scaleX(), c.scale);
        EXPECT_EQ(b->icon->scaleY(), c.scale);
        EXPECT_EQ(b->get_width(), c.buttonW);
        EXPECT_EQ(b->get_height(), c.buttonH);
        EXPECT_EQ(b->icon->x(), c.iconX);
        EXPECT_EQ(b->icon->y(), c.iconY);
        // The caption is expected on whole pixels with halves rounded up, so 43.5 becomes 44. The
        // icon is compared unrounded and may sit at -7.5.
        EXPECT_EQ(b->caption()->x(), std::floor(c.captionX + 0.5));
        EXPECT_EQ(b->caption()->y(), std::floor(c.captionY + 0.5));
        EXPECT_EQ(b->caption()->get_text(), "Go");
        EXPECT_EQ(b->caption()->get_textAlign(), c.align == IconButtonAlign::LabelBottom ? "center" : "left");
        root->removeChild(b);
    }
}

TEST_F(IconButtonTest, PlacementChangesAtTheNextDrawPass)
{
    auto b = IconButton::create(root.get(), picture(16, 16), 0, 0, "Later");
    components::Component::drawAll();
    EXPECT_EQ(b->caption()->x(), 24);
    b->set_labelAlign(IconButtonAlign::LabelBottom);
    EXPECT_EQ(b->caption()->x(), 24) << "nothing moves before the pass";
    components::Component::drawAll();
    EXPECT_EQ(b->caption()->x(), 50);
    b->drawLabel = false;
    // Assigning drawLabel does not ask for a redraw by itself, so the pass is queued by hand. The
    // change of placement above needed no such call.
    b->queueDraw();
    components::Component::drawAll();
    EXPECT_FALSE(b->caption()->visible());
}

TEST_F(IconButtonTest, ClicksReachTheHandlerAndAButtonWithoutIconKeepsItsSize)
{
    int clicks = 0;
    auto b = IconButton::create(root.get(), {}, 10, 10, "Plain",
                                platform::events::Listener::function([&](platform::events::Event&) { ++clicks; }));
    components::Component::drawAll();
    EXPECT_EQ(b->icon, nullptr);
    EXPECT_EQ(b->get_width(), 100);
    EXPECT_EQ(b->get_height(), 20);
    // The button covers 10 to 110 across and 10 to 30 down, so this point lies inside it.
    click(50, 20);
    EXPECT_EQ(clicks, 1);
}

TEST(IconButtonLoad, PathIconShowsAPlaceholderUntilItsPictureArrives)
{
    auto app = platform::app::Application::createHeadless(64, 64);
    ASSERT_NE(app, nullptr);
    components::Style::setStyle("nord-dark");
    app::Grid::set_size(32);
    assets::AssetLoader::resetShared();
    servicetest::TestWorld world;
    servicetest::ServiceStandIn service;
    auto bytes = BitmapData::create(20, 10, true, 0xFF00FF00)->encodePNG(platform::geom::Rectangle(0, 0, 20, 10));
    service.serveFile("/icons/go.png", std::string(bytes.begin(), bytes.end()));
    servicetest::PackageWriter package;
    package.file(app::Config::FILE, servicetest::configText(service.baseURL()));
    package.install();
    app::Config::create()->load();
    // The hold must be in place before the button is created; otherwise the picture could arrive
    // before the placeholder is checked.
    service.hold("/icons/go.png");

    auto holder = platform::display::Sprite::create();
    auto b = IconButton::create(holder.get(), std::string("/icons/go.png"), 0, 0, "Go", {}, true, 4, 24);
    ASSERT_NE(b->icon, nullptr);
    ASSERT_NE(b->icon->bitmapData(), nullptr);
    // The placeholder takes the icon size passed to create, 24, while the picture is 20 wide, so
    // the width tells which of the two is shown.
    EXPECT_EQ(b->icon->bitmapData()->width(), 24);
    EXPECT_EQ(b->icon->bitmapData()->getPixel32(5, 5), 0x00000000u) << "transparent while it loads";
    ASSERT_NE(b->loader, nullptr);
    // Waiting until the request is held at the server proves that the load really started, so the
    // release below has a reply to let go.
    ASSERT_TRUE(servicetest::stepUntil(*app, [&] { return service.heldCount("/icons/go.png") == 1; }));
    service.release("/icons/go.png");
    // The button drops its loader when the load ends, with or without a picture, so a null loader
    // is the signal to wait for in both halves of this test.
    ASSERT_TRUE(servicetest::stepUntil(*app, [&] { return b->loader == nullptr; }));
    ASSERT_NE(b->icon->bitmapData(), nullptr);
    EXPECT_EQ(b->icon->bitmapData()->width(), 20);
    EXPECT_EQ(b->icon->bitmapData()->getPixel32(5, 5), 0xFF00FF00u);
    EXPECT_EQ(service.requestsFor("/icons/go.png").size(), 1u);

    // A picture that never comes: the load ends without one and the icon has no bitmap data.
    auto missing = IconButton::create(holder.get(), std::string("/icons/none.png"), 0, 0, "None");
    ASSERT_TRUE(servicetest::stepUntil(*app, [&] { return missing->loader == nullptr; }));
    EXPECT_EQ(missing->icon->bitmapData(), nullptr);
    components::Component::drawAll();
    EXPECT_EQ(missing->get_height(), 20);
    // Transfers still running are given time to finish while the service and the application
    // exist, since both are destroyed when the test ends.
    servicetest::stepUntil(*app, [] { return platform::net::HttpWorker::instance().activeTransfers() == 0; });
    app::Config::reset();
    app::Grid::set_size(0);
}
