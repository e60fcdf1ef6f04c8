// Hover tips: the delay after entering or moving, re-entry, click, a second target, replaced and missing
// texts, the box around wrapped text, and a tip sprite that is off the display list.
#include "ui/ToolTip.h"

#include "components/KitFixture.h"
#include "platform/app/Application.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/events/MouseEvent.h"

#include <gtest/gtest.h>

using platform::display::Sprite;
using ui::ToolTip;

namespace {

// Drives ToolTip through pointer moves and clicks on two filled boxes, with time passing only when
// a test calls app->step, in milliseconds. ToolTip keeps its tip sprite, text field and active
// target as static state shared by the tests, so it is reset before and after each one and the
// sprite is put into the fixture's root by hand. The first box covers x 20 to 80 and y 100 to 140,
// so (30, 110) hits it, (160, 110) hits the second and (300, 10) hits neither. The steps place the
// delay above 900 and at most 1050 ms.
class ToolTipTest : public kittest::KitFixture {
protected:
    void SetUp() override
    {
        // The application exists before the base fixture is set up and is released after its
        // teardown, so the fixture never runs without it.
        app = platform::app::Application::createHeadless(320, 240);
        ASSERT_NE(app, nullptr);
        KitFixture::SetUp();
        ToolTip::reset();
        root->addChild(ToolTip::get_tip());
        first = box(20, 100);
        second = box(150, 100);
    }
    void TearDown() override
    {
        ToolTip::reset();
        // One test takes the tip off root itself, hence the check for a parent. The sprite
        // outlives the test and must not stay in the old root.
        if (ToolTip::get_tip()->parent()) ToolTip::get_tip()->parent()->removeChild(ToolTip::get_tip());
        KitFixture::TearDown();
        app.reset();
    }
    // The fill gives the pointer something to hit. Root and the returned pointer both own the
    // sprite, so both must let go before it dies.
    std::shared_ptr<Sprite> box(double x, double y)
    {
        auto s = Sprite::create();
        s->graphics()->beginFill(0x808080);
        s->graphics()->drawRect(0, 0, 60, 40);
        s->graphics()->endFill();
        s->setX(x);
        s->setY(y);
        root->addChild(s);
        return s;
    }
    // Reads the sprite's own visible flag, which says nothing about whether the tip is on the
    // stage.
    bool shown() const { return ToolTip::get_tip()->visible(); }
    // The box and its triangle, as drawn (the text field's frame is taller than its text).
    static double drawnHeight()
    {
        return ToolTip::get_tip()->contentBounds().value_or(platform::geom::Rectangle()).height;
    }

    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<Sprite> first, second;
};

} // namespace

TEST_F(ToolTipTest, ShowsAfterThePointerRestsForTheDelay)
{
    ToolTip::addTip(first, "First tip");
    move(30, 110);
    EXPECT_EQ(ToolTip::get_activeObj(), first.get());
    app->step(600);
    EXPECT_FALSE(shown());
    move(35, 112); // moving inside starts the delay again
    app->step(600);
    EXPECT_FALSE(shown()) << "1200 ms after entering but 600 after the last move";
    app->step(450);
    EXPECT_TRUE(shown());
    EXPECT_EQ(ToolTip::get_tf()->text(), "First tip");
    // Centred over the target, above it.
    const auto& tip = *ToolTip::get_tip();
    // The target's centre is 20 + 30 = 50. A tip 109 px wide gives trunc(54.5) = 54, so x would be
    // -4: the position is not held inside the stage.
    EXPECT_EQ(tip.x(), std::trunc(20 + 30 - std::trunc(tip.width() / 2)));
    EXPECT_EQ(tip.y(), std::trunc(100 - (ToolTip::get_tf()->textHeight() + 10)));

    move(40, 115);
    app->step(200);
    EXPECT_TRUE(shown()) << "moving while shown keeps it";
    move(300, 10);
    EXPECT_FALSE(shown());
    EXPECT_EQ(ToolTip::get_activeObj(), nullptr);
}

TEST_F(ToolTipTest, ClickHidesUntilThePointerComesBack)
{
    ToolTip::addTip(first, "Click me");
    move(30, 110);
    app->step(1100);
    ASSERT_TRUE(shown());
    click(30, 110);
    EXPECT_FALSE(shown());
    // Longer than the delay with the pointer still inside, so a timer restarted by the click would
    // show here.
    app->step(1500);
    EXPECT_FALSE(shown()) << "a click ends the tip until the pointer leaves and enters again";
    move(300, 10);
    move(30, 110);
    app->step(1100);
    EXPECT_TRUE(shown());
}

TEST_F(ToolTipTest, SecondTargetTakesOverAndTextsAreReplaced)
{
    ToolTip::addTip(first, "One");
    ToolTip::addTip(second, "Two");
    ToolTip::addTip(second, "Two, replaced");
    move(30, 110);
    app->step(1100);
    ASSERT_TRUE(shown());
    move(160, 110);
    EXPECT_FALSE(shown()) << "the first tip goes at once";
    EXPECT_EQ(ToolTip::get_activeObj(), second.get());
    // The new target is active at once but waits its own full delay: hidden at 900 ms, shown at
    // 1100.
    app->step(900);
    EXPECT_FALSE(shown());
    app->step(200);
    EXPECT_TRUE(shown());
    EXPECT_EQ(ToolTip::get_tf()->text(), "Two, replaced");
}

TEST_F(ToolTipTest, ReEnteringTheActiveTargetRestartsNothing)
{
    ToolTip::addTip(first, "Stay");
    move(30, 110);
    app->step(700);
    // Sent by hand, because a real move would restart the delay. 700 + 350 = 1050 ms is enough
    // from the first entry, 350 from this event would not be.
    platform::events::Event again(platform::events::MouseEvent::ROLL_OVER, false);
    first->dispatchEvent(again);
    app->step(350);
    EXPECT_TRUE(shown()) << "the delay counted from the first entry";
}

TEST_F(ToolTipTest, TargetWithoutTextStopsAnswering)
{
    ToolTip::addTip(first, std::nullopt);
    move(30, 110);
    app->step(1500);
    EXPECT_FALSE(shown());
    EXPECT_EQ(ToolTip::get_activeObj(), nullptr);
    EXPECT_FALSE(first->hasEventListener(platform::events::MouseEvent::ROLL_OVER));
    EXPECT_TRUE(first->hasEventListener(platform::events::MouseEvent::CLICK)) << "the click listener stays";
}

TEST_F(ToolTipTest, BoxGrowsWithWrappedText)
{
    ToolTip::addTip(first, "Short");
    ToolTip::addTip(second, "A longer text that cannot fit on one line of a hundred pixels");
    move(30, 110);
    app->step(1100);
    // Both tips use the same text field and sprite, so the one-line sizes are read before the
    // second tip replaces them.
    const double oneLine = ToolTip::get_tf()->textHeight();
    const double oneBox = drawnHeight();
    move(160, 110);
    app->step(1100);
    ASSERT_TRUE(shown());
    const double lines = ToolTip::get_tf()->textHeight();
    EXPECT_GT(lines, 2 * oneLine);
    // Box: text height + 8, triangle 10 below it.
    EXPECT_EQ(drawnHeight(), std::trunc(lines) + 8 + 10);
    EXPECT_EQ(oneBox, std::trunc(oneLine) + 8 + 10);
    EXPECT_EQ(ToolTip::get_tip()->contentBounds()->width, 108);
}

TEST_F(ToolTipTest, OffTheDisplayListNothingIsSeen)
{
    root->removeChild(ToolTip::get_tip());
    ToolTip::addTip(first, "Hidden");
    move(30, 110);
    app->step(1100);
    EXPECT_EQ(ToolTip::get_activeObj(), first.get()) << "the tip is still built";
    EXPECT_EQ(ToolTip::get_tip()->stage(), nullptr) << "but not on the stage";
}

TEST_F(ToolTipTest, GoneTargetsAreForgotten)
{
    ToolTip::addTip(first, "Gone soon");
    root->removeChild(first);
    // Kept for comparing only, never dereferenced. A new sprite may or may not land on the same
    // address, so the check below runs only when it does.
    const auto* address = first.get();
    first.reset();
    auto fresh = Sprite::create();
    if (fresh.get() == address) {
        EXPECT_EQ(ToolTip::textOf(*fresh), std::nullopt) << "a reused address is no target";
    }
    EXPECT_NO_FATAL_FAILURE(move(30, 110));
    app->step(1100);
    EXPECT_FALSE(shown());
}
