// The property panel frame: the bare panel's one row, the order in which a panel's own construction and the
// frame's run, the help button's page, its refusal, and the help icon arriving after the panel was built.

#include "ui/nodeproperties/PropertyLayout.h"

#include "app/Config.h"
#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "components/KitFixture.h"
#include "components/Label.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/net/HttpWorker.h"
#include "platform/net/URLNavigator.h"
#include "support/LogCapture.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::net::URLNavigator;
using ui::nodeproperties::PropertyLayout;

namespace {

// A panel of two rows that records what it saw while the frame ran its populate.
class TwoRowPanel : public PropertyLayout {
public:
    // The node name goes in through the constructor, so it is in place before construct runs and
    // populate can read it.
    explicit TwoRowPanel(std::string nodeName) : node(std::move(nodeName)) { }
    static std::shared_ptr<TwoRowPanel> create(const std::string& nodeName)
    {
        auto panel = std::make_shared<TwoRowPanel>(nodeName);
        // This is a separate step from the constructor because it leads to populate. A virtual
        // call reaches the override below only once the TwoRowPanel object is complete.
        panel->construct(nullptr, 0, 0);
        // Set after construct has returned, so populate still saw the default anchor. The later
        // value still counts, since a click on the help button opens the page of the anchor held
        // at that moment.
        panel->helpLink = "triggers-timer";
        return panel;
    }
    void populate() override
    {
        seenNode = node;
        seenHelpLink = helpLink;
        seenHelpButton = helpButton != nullptr;
        // Passing vBox as the parent makes the label a row of the column. Rows stack in the order
        // they are created here, and the frame adds its help button after them.
        first = components::Label::create(vBox.get(), 0, 0, "Delay:");
        first->setSize(60, 20);
        second = components::Label::create(vBox.get(), 0, 0, "Count:");
        // The two heights differ on purpose. With a spacing of 10 the second row starts at 20 + 10
        // = 30 and the help button at 30 + 24 + 10 = 64.
        second->setSize(60, 24);
    }
    std::string node;
    // Empty until populate has run, so comparing it with an expected string also fails when
    // populate was never called.
    std::optional<std::string> seenNode;
    std::optional<std::string> seenHelpLink;
    // Starts as true, because the test expects false: a populate that never ran would otherwise
    // pass unnoticed.
    bool seenHelpButton = true;
    std::shared_ptr<components::Label> first;
    std::shared_ptr<components::Label> second;
};

class PropertyLayoutTest : public kittest::KitFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last in TearDown. The settings made in
        // between are process-wide and have to be undone for the next test.
        KitFixture::SetUp();
        app::Grid::set_size(32);
        // The opener records the address and reports success by returning true, so no browser
        // starts. It captures this, so it must be replaced before the fixture is destroyed.
        URLNavigator::setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        URLNavigator::setBaseURL("https://assets.example.org");
    }
    void TearDown() override
    {
        URLNavigator::setOpener({});
        URLNavigator::setBaseURL("");
        app::Grid::set_size(0);
        KitFixture::TearDown();
    }
    // Shows the panel on the stage and clicks the middle of its help button.
    void clickHelp(const std::shared_ptr<PropertyLayout>& panel)
    {
        root->addChild(panel);
        // The layout has to run before the button's position is read. Until then a row may not yet
        // be at its final y.
        components::Component::drawAll();
        const auto& b = panel->helpButton;
        // The point is the button's position within its own parent plus half its size, passed on
        // unconverted. It hits the button as long as the panel and its containers sit at the
        // stage's origin. For the two-row panel y is 64 + 16 = 80.
        click(int(b->x() + b->get_width() / 2), int(b->y() + b->get_height() / 2));
    }
    std::vector<std::string> opened;
};

} // namespace

TEST_F(PropertyLayoutTest, TheBarePanelHasOnlyTheHelpButtonAtTheTopOfItsColumn)
{
    auto panel = PropertyLayout::create();
    components::Component::drawAll();
    EXPECT_EQ(panel->get_width(), 100);
    EXPECT_EQ(panel->get_height(), 200);
    EXPECT_FALSE(panel->render) << "the pop-up behind the panel is its surface";
    EXPECT_TRUE(panel->autoCenter);
    EXPECT_EQ(panel->helpLink, "game-flow-pause-game");
    ASSERT_NE(panel->vBox, nullptr);
    EXPECT_EQ(panel->vBox->parent(), panel->content.get());
    EXPECT_EQ(panel->vBox->get_spacing(), 10);
    ASSERT_EQ(panel->vBox->numChildren(), 1);
    ASSERT_NE(panel->helpButton, nullptr);
    EXPECT_EQ(panel->vBox->getChildAt(0).get(), panel->helpButton.get());
    EXPECT_EQ(panel->helpButton->y(), 0);
    EXPECT_EQ(panel->helpButton->get_width(), 116);
    EXPECT_EQ(panel->helpButton->get_height(), 32);
    EXPECT_EQ(panel->helpButton->get_label(), "What's this?");
    EXPECT_EQ(panel->helpButton->iconX, 12);
    ASSERT_NE(panel->helpIcon, nullptr);
    EXPECT_EQ(panel->helpIcon->width(), 16);
    EXPECT_EQ(panel->helpIcon->height(), 16);
    // The alpha byte is 0, so the white in the lower three bytes is not visible. The icon test
    // below uses the same value to tell that nothing has arrived yet.
    EXPECT_EQ(panel->helpIcon->getPixel32(8, 8), 0x00FFFFFFu) << "transparent until the icon arrives";
    ASSERT_NE(panel->helpButton->icon, nullptr);
    // Both sides are the same bitmap object, so pixels copied into helpIcon later appear on the
    // button without setting its icon again.
    EXPECT_EQ(panel->helpButton->icon->bitmapData(), panel->helpIcon) << "the button shows the icon itself";
}

TEST_F(PropertyLayoutTest, ARowPanelsPopulateSeesItsNodeButNotItsOwnAnchorAndItsRowsComeFirst)
{
    auto panel = TwoRowPanel::create("timer 1");
    components::Component::drawAll();
    EXPECT_EQ(panel->seenNode, "timer 1") << "stored before the frame's construction";
    EXPECT_EQ(panel->seenHelpLink, "game-flow-pause-game") << "the own anchor is set after the frame's construction";
    EXPECT_FALSE(panel->seenHelpButton) << "the help button comes after populate";
    EXPECT_EQ(panel->helpLink, "triggers-timer");
    ASSERT_EQ(panel->vBox->numChildren(), 3);
    EXPECT_EQ(panel->vBox->getChildAt(2).get(), panel->helpButton.get()) << "always the last row";
    EXPECT_EQ(panel->first->y(), 0);
    EXPECT_EQ(panel->second->y(), 30);
    EXPECT_EQ(panel->helpButton->y(), 64) << "10 pixels under the last row";
}

TEST_F(PropertyLayoutTest, HelpOpensTheHandbookPageOfTheAnchorBeforeTheIconHasArrived)
{
    struct Case {
        const char* what;
        std::shared_ptr<PropertyLayout> panel;
        std::string line;
        std::string url;
    };
    // Both panels are built before the loop starts, and neither is on the stage until clickHelp
    // adds it.
    const Case cases[] = {
        {"bare", PropertyLayout::create(), "Open help link for:game-flow-pause-game",
         "https://assets.example.org/behavior_handbook/#game-flow-pause-game"},
        {"own anchor", TwoRowPanel::create("t"), "Open help link for:triggers-timer",
         "https://assets.example.org/behavior_handbook/#triggers-timer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's list lasts for the whole test, so it is emptied for each case. The
        // comparison below then also proves that one click opens exactly one page.
        opened.clear();
        testsupport::LogCapture log;
        clickHelp(c.panel);
        EXPECT_TRUE(log.hasMessage(c.line));
        EXPECT_EQ(opened, std::vector<std::string>{c.url});
        // Taken off again so that the next panel's button is not clicked with this one still lying
        // on the same spot.
        root->removeChild(c.panel);
    }
}

TEST_F(PropertyLayoutTest, ARefusedPageIsLoggedAndThePanelStays)
{
    // With no base the handbook address stays relative. It is refused before the opener is called,
    // which is why opened stays empty.
    URLNavigator::setBaseURL("");
    auto panel = TwoRowPanel::create("t");
    testsupport::LogCapture log;
    clickHelp(panel);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(log.count("Unknown exception : "), 1u);
    // The refusal names the address without its query and anchor.
    EXPECT_TRUE(log.hasMessage("Unknown exception : Error #2137: cannot open /behavior_handbook/: a "
                               "relative address needs an http or https base"));
    EXPECT_EQ(panel->vBox->numChildren(), 3);
    EXPECT_EQ(panel->parent(), root.get());
}

TEST(PropertyLayoutIcon, TheIconsTopLeftSquareIsCopiedIntoTheButtonsIconWhenItArrives)
{
    auto app = platform::app::Application::createHeadless(64, 64);
    ASSERT_NE(app, nullptr);
    components::Style::setStyle("nord-dark");
    app::Grid::set_size(32);
    assets::AssetLoader::resetShared();
    servicetest::TestWorld world;
    servicetest::ServiceStandIn service;
    // 24 x 24: green inside the top-left 16 x 16, red beyond it.
    auto picture = platform::display::BitmapData::create(24, 24, true, 0xFFFF0000);
    // The rectangle covers pixels 0 to 15, so (15, 15) is the last green one. Shrinking the whole
    // 24 pixel picture to 16 would put red there, since 15 * 1.5 is about 22, so the later check
    // tells a crop from a scaled copy.
    picture->fillRect(platform::geom::Rectangle(0, 0, 16, 16), 0xFF00FF00);
    // One half-transparent pixel shows whether alpha is carried over unchanged.
    picture->setPixel32(2, 3, 0x800000FF);
    auto bytes = picture->encodePNG(platform::geom::Rectangle(0, 0, 24, 24));
    service.serveFile(PropertyLayout::HELP_ICON, std::string(bytes.begin(), bytes.end()));
    servicetest::PackageWriter package;
    package.file(app::Config::FILE, servicetest::configText(service.baseURL()));
    package.install();
    app::Config::create()->load();
    // Held before the panel is created, so the reply cannot slip in before the transparent state
    // has been checked.
    service.hold(PropertyLayout::HELP_ICON);

    auto panel = PropertyLayout::create();
    EXPECT_EQ(panel->helpIcon->getPixel32(5, 5), 0x00FFFFFFu);
    // Waiting for the held request proves that building the panel asked for the icon, and leaves
    // something for release to let go.
    ASSERT_TRUE(servicetest::stepUntil(*app, [&] { return service.heldCount(PropertyLayout::HELP_ICON) == 1; }));
    service.release(PropertyLayout::HELP_ICON);
    ASSERT_TRUE(servicetest::stepUntil(*app, [&] { return panel->helpIcon->getPixel32(5, 5) != 0x00FFFFFFu; }));
    EXPECT_EQ(panel->helpIcon->width(), 16);
    EXPECT_EQ(panel->helpIcon->getPixel32(5, 5), 0xFF00FF00u);
    EXPECT_EQ(panel->helpIcon->getPixel32(15, 15), 0xFF00FF00u);
    EXPECT_EQ(panel->helpIcon->getPixel32(2, 3), 0x800000FFu) << "replaced, not blended";
    EXPECT_EQ(panel->helpButton->icon->bitmapData(), panel->helpIcon);

    // This test does not use the fixture above, so it puts the shared configuration and grid size
    // back itself.
    app::Config::reset();
    app::Grid::set_size(0);
}
