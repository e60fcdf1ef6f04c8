/*
 * Checks a ring menu in two steps: how its segments, icons and colours are laid out, and how a
 * press and release on the stage picks one of them. The fixture puts a sprite layer between the
 * root and the menu, so positions in the parent's space can differ from those on the stage. One
 * shared listener counts the choices. A menu has to be shown before pointer input reaches it, and
 * a release hides it again whether or not something was chosen.
 */
#include "components/WheelMenu.h"

#include "WidgetStage.h"
#include "components/Label.h"
#include "components/Style.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

using namespace components;
using platform::events::Event;
using platform::events::Listener;

namespace {

struct WheelMenuTest : widgettest::WidgetStage {
    void SetUp() override
    {
        // The base set-up comes first because it creates the root that the layer is added to.
        WidgetStage::SetUp();
        layer = platform::display::Sprite::create();
        root->addChild(layer);
    }
    platform::display::SpritePtr layer;
    int selects = 0;
    Listener counter = Listener::function([this](Event&) { ++selects; });
};

} // namespace

TEST_F(WheelMenuTest, SegmentsAndIconsGoClockwiseFromTwelve)
{
    auto menu = WheelMenu::create(layer.get(), 4);
    ASSERT_EQ(menu->buttons().size(), 4u);
    EXPECT_FALSE(menu->visible()) << "a menu put on the stage is hidden until shown";
    // Four segments take 360 / 4 = 90 degrees each, starting at -90: segment 0 has -90, segment 1
    // has 0, and segment 3 has 180.
    const double rotations[] = {-90, 0, 90, 180};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(menu->buttons()[size_t(i)]->get_rotation(), rotations[i]);
    auto icon = platform::display::Sprite::create();
    menu->setItem(0, icon, "zero");
    menu->setItem(1, std::string("one"), 1);
    // Equal offsets of 42 put the icon on the diagonal of its quarter, about 59 from the centre. Y
    // grows downwards, so the upper right segment has a negative y.
    EXPECT_EQ(menu->buttons()[0]->iconHolder()->x(), 42);
    EXPECT_EQ(menu->buttons()[0]->iconHolder()->y(), -42);
    EXPECT_EQ(menu->buttons()[1]->iconHolder()->x(), 42);
    EXPECT_EQ(menu->buttons()[1]->iconHolder()->y(), 42);
    EXPECT_NE(dynamic_cast<Label*>(menu->buttons()[1]->icon().get()), nullptr) << "a text icon is a label";
    // Valid indexes here are 0 to 3.
    menu->setItem(9, std::string("nowhere"), 9); // logged, ignored

    EXPECT_EQ(menu->get_color(), Style::LABEL_TEXT);
    EXPECT_EQ(menu->buttons()[0]->get_color(), Style::BUTTON_FACE);
    // Before this the menu and its buttons report different colours; the setter on the menu
    // reaches each button.
    menu->set_color(0x123456);
    for (const auto& b : menu->buttons()) EXPECT_EQ(b->get_color(), 0x123456u);
}

TEST_F(WheelMenuTest, ReleaseOverASegmentChoosesIt)
{
    auto menu = WheelMenu::create(layer.get(), 4, 80, 60, 10, counter);
    for (int i = 0; i < 4; ++i) menu->setItem(i, std::monostate{}, "item " + std::to_string(i));
    struct Case {
        const char* what;
        double dx, dy;
        // The index is -1 where nothing is chosen. An offset of 40, 40 lies about 57 from the
        // centre and hits a segment, while 2, 2 lies under 3 from it and falls in the hole.
        int index;
    } cases[] = {{"segment 0, upper right", 40, -40, 0}, {"segment 1, lower right", 40, 40, 1},
                 {"segment 2, lower left", -40, 40, 2},  {"segment 3, upper left", -40, -40, 3},
                 {"the centre hole", 2, 2, -1},          {"outside the wheel", 150, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selects = 0;
        menu->show(200, 200);
        EXPECT_TRUE(menu->visible());
        moveTo(200 + c.dx, 200 + c.dy);
        press(200 + c.dx, 200 + c.dy);
        release(200 + c.dx, 200 + c.dy);
        EXPECT_FALSE(menu->visible());
        // The same menu serves all the cases, so the -1 after segment 3 also proves that a miss
        // clears the earlier choice.
        EXPECT_EQ(menu->get_selectedIndex(), c.index);
        EXPECT_EQ(selects, c.index >= 0 ? 1 : 0);
        if (c.index >= 0) {
            EXPECT_EQ(menu->get_selectedItem().asString(), "item " + std::to_string(c.index));
        }
    }
    // Hidden: later releases do not reach the menu.
    selects = 0;
    // This point is over segment 0 of the wheel as it was last shown: 200 + 40, 200 - 40.
    click(240, 160);
    EXPECT_EQ(selects, 0);

    // Without a point it opens at the parent's pointer, on whole pixels.
    layer->setX(0.5);
    // With the layer shifted by 0.5 the pointer is at 99.5 in the parent's space, which the menu
    // rounds to 100.
    moveTo(100, 120);
    menu->show();
    EXPECT_EQ(menu->x(), 100);
    EXPECT_EQ(menu->y(), 120);
}
