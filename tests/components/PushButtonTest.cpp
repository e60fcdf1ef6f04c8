// Push buttons under synthetic pointer input on a headless stage: press, release, roll-over, toggling and the
// caption's colours.

#include "components/PushButton.h"

#include "components/KitFixture.h"
#include "platform/events/MouseEvent.h"
#include "support/EventRecorder.h"

#include <gtest/gtest.h>

using namespace components;
using platform::events::Listener;
using platform::events::MouseEvent;

namespace {

class PushButtonTest : public kittest::KitFixture {
protected:
    // A button at (20, 20) on the root clip, drawn once.
    PushButtonPtr makeButton(const Listener& handler = {})
    {
        // The button is 100 by 20, so it covers x 20 to 120 and y 20 to 40 on the stage. The tests
        // use (60, 30) as a point on it, and x 300 as one well outside. The draw pass also empties
        // the queue, which the later queue counts rely on.
        auto button = PushButton::create(root.get(), 20, 20, "Go", handler);
        Component::drawAll();
        return button;
    }
};

} // namespace

TEST_F(PushButtonTest, DefaultsAndCaptionPlacement)
{
    auto button = makeButton();
    EXPECT_EQ(button->get_width(), 100);
    EXPECT_EQ(button->get_height(), 20);
    // Half the button's width: the caption's origin is the centre line, not its left edge. The
    // text field is then shifted left by half the caption's width, truncated so that it lands on a
    // whole pixel.
    EXPECT_EQ(button->caption()->x(), 50);
    EXPECT_EQ(button->caption()->y(), 2);
    EXPECT_EQ(button->caption()->get_textAlign(), "center");
    EXPECT_EQ(button->caption()->get_color(), 0xFFFFFFu) << "white until first recoloured";
    EXPECT_TRUE(button->buttonMode());
    ASSERT_NE(button->caption()->textField(), nullptr) << "cached font: text field from construction";
    EXPECT_EQ(button->caption()->textField()->text(), "Go");
    EXPECT_GT(button->caption()->get_width(), 0);
    EXPECT_EQ(button->caption()->textField()->x(), -std::trunc(button->caption()->get_width() / 2));
}

TEST_F(PushButtonTest, LabelSetTwiceDrawsTheSecondTextOnce)
{
    auto button = makeButton();
    // Taken as a baseline because construction has already laid the text out. Both assignments
    // below only store the label, and the single draw pass turns them into one more layout.
    const auto layouts = button->caption()->textField()->layoutCount();
    button->set_label("One");
    button->set_label("Two");
    EXPECT_EQ(button->caption()->textField()->text(), "Go") << "the caption changes at the draw pass";
    Component::drawAll();
    EXPECT_EQ(button->caption()->textField()->text(), "Two");
    EXPECT_EQ(button->caption()->textField()->layoutCount(), layouts + 1);
}

TEST_F(PushButtonTest, ClickSequenceAndStageReleaseListener)
{
    testsupport::EventRecorder rec;
    auto button = makeButton();
    rec.listen(
        *button, "button",
        {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK, MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT});
    // This move produces the one rollOver in the log. The press and release helpers move to the
    // same point again, which adds no further roll events.
    move(60, 30);
    EXPECT_TRUE(button->isOver());
    press(60, 30);
    EXPECT_TRUE(button->isDown());
    // The stage hears a release anywhere, even off the button, so the pressed state can always
    // end. The listener exists only between press and release.
    EXPECT_TRUE(stage->hasEventListener(MouseEvent::MOUSE_UP)) << "the press listens on the stage";
    release(60, 30);
    EXPECT_FALSE(button->isDown());
    EXPECT_FALSE(stage->hasEventListener(MouseEvent::MOUSE_UP));
    move(300, 200);
    EXPECT_FALSE(button->isOver());
    EXPECT_EQ(rec.log, (std::vector<std::string>{"rollOver@button", "mouseDown@button", "mouseUp@button",
                                                 "click@button", "rollOut@button"}));
}

TEST_F(PushButtonTest, ToggleFlipsOnlyOnReleaseOverTheButtonBeforeClick)
{
    std::vector<bool> seenInClick;
    // Declared before it is assigned because the handler captures it by reference and reads it
    // when a click arrives, by which time it is set.
    PushButtonPtr button;
    button = makeButton(
        Listener::function([&](platform::events::Event&) { seenInClick.push_back(button->get_selected()); }));
    button->set_toggle(true);
    // Starting unselected, the steps go: released on the button, on; released on it, off; released
    // outside, still off; on the button, on; outside, still on. Only the first, second and fourth
    // produce a click, and the handler then reads true, false, true, because the flip comes before
    // the click.
    struct Step {
        int releaseX;
        bool selected;
    } steps[] = {{60, true}, {60, false}, {300, false}, {60, true}, {300, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.releaseX);
        press(60, 30);
        release(s.releaseX, 30);
        EXPECT_EQ(button->get_selected(), s.selected);
        EXPECT_EQ(button->isDown(), s.selected) << "after the release, down equals selected";
        EXPECT_FALSE(stage->hasEventListener(MouseEvent::MOUSE_UP));
    }
    EXPECT_EQ(seenInClick, (std::vector<bool>{true, false, true})) << "no click for a release outside";
    // Clearing the toggle flag does not touch the stored selection. The next assignment does:
    // without toggle even set_selected(true) stores false, and it returns the stored value.
    button->set_toggle(false);
    EXPECT_TRUE(button->get_selected()) << "turning toggle off keeps the selection until it is next assigned";
    EXPECT_FALSE(button->set_selected(true));
    EXPECT_FALSE(button->get_selected());
}

TEST_F(PushButtonTest, CaptionColoursOfRollOverSelectionAndTextColor)
{
    struct Case {
        const char* what;
        bool highlight;
    } cases[] = {{"highlight on roll-over", true}, {"no highlight", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto button = makeButton();
        button->highlightOnRollover = c.highlight;
        auto restSlices = button->nineSlices;
        move(60, 30);
        // The mask leaves only the RGB part to compare. With highlighting on, roll-out gives the
        // theme's label colour and not the initial white, as the caption has been recoloured by
        // then.
        EXPECT_EQ(button->caption()->get_color() & 0xFFFFFF, c.highlight ? Style::TEXT_HIGHLIGHT : 0xFFFFFF);
        move(300, 200);
        EXPECT_EQ(button->caption()->get_color() & 0xFFFFFF, c.highlight ? Style::LABEL_TEXT : 0xFFFFFF);
        EXPECT_EQ(button->nineSlices, restSlices);
        // Every case places its button at the same spot, so the old one must go before the next is
        // hit tested.
        root->removeChild(button);
    }
    auto button = makeButton();
    button->set_textColor(0x123456);
    EXPECT_EQ(button->caption()->get_color() & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(Component::queuedCount(), 1u) << "only the caption's recolouring queues (its own redraw)";
    // The selection was already false, but assigning it still recolours the caption and so
    // replaces the custom text colour.
    button->set_selected(false);
    EXPECT_EQ(button->caption()->get_color() & 0xFFFFFF, Style::LABEL_TEXT);
    // Toggle has to come first, since a button without it refuses to be selected.
    button->set_toggle(true);
    button->set_selected(true);
    EXPECT_EQ(button->caption()->get_color() & 0xFFFFFF, Style::HIGHLIGHT1);
    move(60, 30);
    move(300, 200);
    EXPECT_EQ(button->caption()->get_color() & 0xFFFFFF, Style::HIGHLIGHT1)
        << "selected keeps its colour after roll-out";
}

TEST_F(PushButtonTest, DisabledButtonIgnoresThePointer)
{
    int clicks = 0;
    auto button = makeButton(Listener::function([&](platform::events::Event&) { ++clicks; }));
    // Disabling halves the alpha and blocks the click. The final count of 1 shows that the blocked
    // click is not delivered later either.
    button->set_enabled(false);
    EXPECT_EQ(button->alpha(), 0.5);
    click(60, 30);
    EXPECT_EQ(clicks, 0);
    button->set_enabled(true);
    click(60, 30);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PushButtonTest, ButtonDroppedDuringAPressLeavesNoStageListener)
{
    auto button = makeButton();
    press(60, 30);
    // The button goes while it is still held down, with its stage listener in place. Removing it
    // from the root, resetting the pointer and running the draw pass let go of the references to
    // it, and by then the listener must be gone. The release afterwards reaches a stage where no
    // button is waiting for it.
    root->removeChild(button);
    button.reset();
    Component::drawAll();
    EXPECT_FALSE(stage->hasEventListener(MouseEvent::MOUSE_UP));
    release(60, 30);
}
