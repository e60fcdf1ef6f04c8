// The Alert node: hidden until "show", centred in the view, one pop-up for all entities of the class, the click
// that fires once for the entity that opened it and gives the keyboard back, sizing against the view, resets.

#include "logic/hud/Alert.h"

#include "HudFixture.h"
#include "app/Builder.h"
#include "platform/display/Stage.h"

using namespace hudtest;
using logic::hud::Alert;

namespace {

class AlertNode : public HudTest {
protected:
    // Returns an Alert whose pop-up is on the stage but still hidden, after one frame. The class
    // is handed back through `cls` because the caller places its entities from it, and a null
    // `data` leaves the default texts.
    std::shared_ptr<Alert> shownAlert(std::shared_ptr<core::EntityClass>& cls, const Value* data = nullptr)
    {
        if (!current()) openLevel();
        cls = makeClass();
        auto alert = addNode<Alert>(*cls, Alert::TYPE, data);
        frames(1);
        return alert;
    }
    // A pointer click in the middle of the pop-up's button.
    void clickButton(const Alert& alert)
    {
        auto& b = *alert.button();
        // The stage finds its target by stage position, so the middle of the button is converted
        // from the button's own coordinates. Callers run a frame after "show" first, so that the
        // pop-up has been laid out.
        auto p = b.localToGlobal({b.get_width() / 2, b.get_height() / 2});
        // The pointer moves onto the button before the press, and press and release fall on the
        // same spot, which together make a click.
        stage->handleInput(testsupport::mouseMotion(int(p.x), int(p.y)));
        stage->handleInput(testsupport::mouseButton(true, int(p.x), int(p.y)));
        stage->handleInput(testsupport::mouseButton(false, int(p.x), int(p.y)));
    }
};

} // namespace

TEST_F(AlertNode, HiddenUntilShowThenCentredWithItsTextsAndColours)
{
    std::shared_ptr<core::EntityClass> cls;
    auto alert = shownAlert(cls);
    auto hero = place(cls, 1);
    ASSERT_TRUE(onScreen(*alert));
    auto& window = *alert->window();
    EXPECT_FALSE(window.visible());
    alert->evaluate(hero, 4, 0);
    frames(1);
    EXPECT_TRUE(window.visible());
    EXPECT_TRUE(alert->isOpen());
    EXPECT_EQ(window.get_height(), Alert::HEIGHT);
    EXPECT_EQ(window.get_color(), 0x202020);
    // The position is cut to whole pixels. In a view of 320 x 240 with a height of 110, y is 120 -
    // 55 = 65.
    EXPECT_EQ(window.x(), std::trunc(320 / 2.0 - window.get_width() / 2.0));
    EXPECT_EQ(window.y(), std::trunc(240 / 2.0 - 110 / 2.0));
    EXPECT_EQ(alert->headerLabel()->get_text(), "Title Message");
    EXPECT_DOUBLE_EQ(alert->headerLabel()->scaleX(), 2);
    EXPECT_EQ(alert->messageLabel()->get_text(), "Body Message");
    EXPECT_EQ(alert->button()->get_label(), "Button Message");
    EXPECT_EQ(alert->button()->get_color(), 0x666666);
    // The mask keeps the 24 colour bits and drops whatever lies above them.
    EXPECT_EQ(alert->button()->caption()->get_color() & 0xFFFFFF, 0xCCCCCCu);
    EXPECT_EQ(alert->headerLabel()->get_textField()->textColor(), 0xCCCCCCu);
    // Header at double size, message and button: the widest decides, with 20 px each side.
    const int content = std::max({int(alert->headerLabel()->get_width() * 2), int(alert->messageLabel()->get_width()),
                                  int(alert->button()->get_width())});
    EXPECT_EQ(window.get_width(), content + 2 * Alert::W_PAD);
}

TEST_F(AlertNode, ASecondShowIsDroppedAndTheClickFiresOnceForTheFirstEntity)
{
    std::shared_ptr<core::EntityClass> cls;
    auto alert = shownAlert(cls);
    probe(*cls, *alert);
    auto first = place(cls, 1);
    auto second = place(cls, 2);
    alert->evaluate(first, 11, 0);
    alert->evaluate(second, 22, 0);
    // While the pop-up is open a second "show" changes nothing, so the click reports the 11 of the
    // first entity and not the 22.
    EXPECT_EQ(alert->get_triggerEntity(), first);
    EXPECT_EQ(alert->get_triggerValue(), 11);
    frames(1);
    clickButton(*alert);
    EXPECT_EQ(received(), (std::vector<Received>{{11, 0, 1}}));
    EXPECT_FALSE(alert->window()->visible());
    EXPECT_FALSE(alert->isOpen());
    // Open again for the next "show".
    alert->evaluate(second, 22, 0);
    EXPECT_TRUE(alert->window()->visible());
}

TEST_F(AlertNode, TheClickGivesTheKeyboardBackToTheGame)
{
    std::shared_ptr<core::EntityClass> cls;
    auto alert = shownAlert(cls);
    auto hero = place(cls, 1);
    alert->evaluate(hero, 1, 0);
    frames(1);
    // The button gets the focus first, so finding it on the world afterwards shows that the click
    // moved it.
    stage->setFocus(alert->button().get());
    clickButton(*alert);
    EXPECT_EQ(stage->focus(), static_cast<platform::display::InteractiveObject*>(world.get()));
    EXPECT_FALSE(stage->stageFocusRect());
}

TEST_F(AlertNode, AHeaderWiderThanTheViewGivesTheViewWidthLessForty)
{
    std::shared_ptr<core::EntityClass> cls;
    Value stored =
        record(Alert::TYPE, "wide", 1, 1, {{"header", "A header far wider than this small game view can show"}});
    auto alert = shownAlert(cls, &stored);
    alert->evaluate(place(cls, 1), 1, 0);
    // The width is capped at 320 - 40 = 280, and centring that leaves (320 - 280) / 2 = 20 on each
    // side.
    EXPECT_EQ(alert->window()->get_width(), 320 - 40);
    EXPECT_EQ(alert->window()->x(), 20) << "still centred";

    // A view narrower than the padding: no negative content width.
    world->set_viewWidth(60);
    alert->align();
    // 60 - 40 would give a window of 20, less than its own padding. The content width stops at 0
    // instead, which leaves the 20 px on each side, 40 in all.
    EXPECT_EQ(alert->window()->get_width(), 40);
}

// A reset while the pop-up is open discards the waiting entity and value: the 5 is never reported,
// and the only click reports the 6 of the next "show".
TEST_F(AlertNode, AModeSwitchHidesItWithoutAClickAndPlayOpensItAgain)
{
    std::shared_ptr<core::EntityClass> cls;
    auto alert = shownAlert(cls);
    probe(*cls, *alert);
    auto hero = place(cls, 1);
    alert->evaluate(hero, 5, 0);
    app::Builder::mode = app::Builder::BUILD_MODE;
    logic::Node::resetAll(true);
    EXPECT_FALSE(alert->window()->visible());
    EXPECT_FALSE(alert->isOpen());
    EXPECT_TRUE(received().empty());
    // The mode is static and outlasts the test, so it has to be back in play mode by the end.
    app::Builder::mode = app::Builder::PLAY_MODE;
    logic::Node::resetAll(false);
    EXPECT_TRUE(alert->window()->mouseEnabled()) << "the button stays clickable in play";
    alert->evaluate(hero, 6, 0);
    EXPECT_TRUE(alert->window()->visible());
    frames(1);
    clickButton(*alert);
    EXPECT_EQ(received(), (std::vector<Received>{{6, 0, 1}}));
}

TEST_F(AlertNode, AHeaderSetThroughItsSetterResizesAndRecentresAtOnce)
{
    std::shared_ptr<core::EntityClass> cls;
    // The message and the button label are kept short so that the header alone decides the width
    // and a change to it shows.
    Value stored =
        record(Alert::TYPE, "short", 1, 1, {{"header", "Title Message"}, {"message", "m"}, {"buttonLabel", "OK"}});
    auto alert = shownAlert(cls, &stored);
    alert->evaluate(place(cls, 1), 1, 0);
    const double before = alert->window()->get_width();
    alert->set_header("Hi");
    // No frame is run after the setter, so the new size must already be there when it returns.
    const double narrow = alert->window()->get_width();
    EXPECT_LT(narrow, before);
    EXPECT_EQ(alert->window()->x(), std::trunc(160 - narrow / 2));
    alert->set_header("Game over, thanks for playing");
    EXPECT_GT(alert->window()->get_width(), before);
    EXPECT_EQ(alert->window()->x(), std::trunc(160 - alert->window()->get_width() / 2));
}

TEST_F(AlertNode, AClickWhoseEntityWasReleasedLogsAndFiresNothing)
{
    std::shared_ptr<core::EntityClass> cls;
    auto alert = shownAlert(cls);
    probe(*cls, *alert);
    {
        // The test's reference ends with this block and the Alert does not keep the entity alive,
        // so the click later finds it gone.
        auto gone = core::Entity::create(cls, 0, 0, cls->get_image()->clone(), 1);
        alert->evaluate(gone, 9, 0);
    }
    frames(1);
    testsupport::LogCapture log;
    clickButton(*alert);
    EXPECT_TRUE(log.contains("ERROR: Something happened to our entity!"));
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(alert->window()->visible());
    EXPECT_FALSE(alert->isOpen()) << "it can open again";
}

TEST_F(AlertNode, AShowWithoutAComponentIsDroppedAfterItsLogLine)
{
    auto cls = makeClass();
    auto alert = addNode<Alert>(*cls, Alert::TYPE);
    testsupport::LogCapture log;
    // The log line is written before the null entity is noticed, so it appears although nothing
    // opens.
    alert->evaluate(nullptr, 3, 0);
    EXPECT_TRUE(log.contains("[Alert] evaluate:3"));
    EXPECT_FALSE(alert->isOpen());
}
