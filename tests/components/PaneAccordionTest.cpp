/*
 * Drives three composite widgets through a headless stage and checks the layout arithmetic that
 * ties their parts together. Labelled sliders place a caption, an inner slider and a value text,
 * and round values to their tick. A scroll pane keeps its content offset and its bar in step,
 * whichever of the two is moved. An accordion shares its height between title bars and one open
 * window. Setters are often followed by a frame before positions are read, because part of the
 * layout waits for it.
 */
#include "WidgetStage.h"
#include "components/Accordion.h"
#include "components/HUISlider.h"
#include "components/ScrollPane.h"
#include "components/VUISlider.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace components;
using platform::events::Event;
using platform::events::Listener;

namespace {

struct PaneAccordionTest : widgettest::WidgetStage {
    // Raised by the listener below, which holds a pointer to this fixture and so must not outlive
    // it.
    int changes = 0;
    Listener counter = Listener::function([this](Event&) { ++changes; });
};

} // namespace

TEST_F(PaneAccordionTest, LabelledSliderFormatsItsValue)
{
    // Values are rounded and padded to the given precision: 0.5 at 2 gives 0.50. A small negative
    // that rounds to zero drops its sign, so -0.04 gives 0.0 while -0.06 gives -0.1. Large values
    // are written out without an exponent.
    struct Case {
        double value;
        int precision;
        const char* text;
    } cases[] = {{0, 1, "0.0"},      {3, 0, "3"},       {0.5, 2, "0.50"},   {3, 2, "3.00"},
                 {-0.06, 1, "-0.1"}, {-0.04, 1, "0.0"}, {1.23, 3, "1.230"}, {4e12, 1, "4000000000000.0"}};
    for (const auto& c : cases) EXPECT_EQ(UISlider::formatValue(c.value, c.precision), c.text) << c.value;
    EXPECT_EQ(UISlider::formatValue(std::numeric_limits<double>::quiet_NaN(), 1), "NaN");

    auto h = HUISlider::create(root.get(), 0, 0, "Speed", counter);
    auto v = VUISlider::create(root.get(), 300, 0, "A");
    frame();
    EXPECT_EQ(h->get_width(), 200);
    EXPECT_EQ(h->get_height(), 18);
    EXPECT_EQ(v->get_height(), 146);
    EXPECT_EQ(h->_valueLabel->get_text(), "0.0");
    EXPECT_EQ(h->_slider->y(), 4);
    EXPECT_EQ(h->_valueLabel->x(), 150);
    EXPECT_EQ(v->_slider->x(), 5);

    EXPECT_EQ(h->get_tick(), 1);
    h->set_tick(1);
    h->set_labelPrecision(0);
    // Values snap to the nearest tick: 2.5 becomes 3 with a tick of 1, and further down 12 becomes
    // 10 with a tick of 5.
    h->set_value(2.5);
    EXPECT_EQ(h->get_value(), 3);
    EXPECT_EQ(h->_valueLabel->get_text(), "3");
    h->set_tick(5);
    h->set_value(12);
    EXPECT_EQ(h->get_value(), 10);

    // The slider starts 5 after the 50 wide caption, at 55, and stops 5 before the value text at
    // 150, which leaves 90. No frame runs in between, so set_label lays the row out at once.
    h->_label->setSize(50, 32);
    h->set_label("Speed");
    EXPECT_EQ(h->_slider->x(), 55);
    EXPECT_EQ(h->_slider->get_width(), 90);
    EXPECT_EQ(h->_valueLabel->x(), 150);

    // The call ends on the value already held, so the text has to be refreshed even when the value
    // does not change.
    h->setSliderParams(0, 10, 20);
    EXPECT_EQ(h->_valueLabel->get_text(), "10") << "(the value was 10 already)";
    EXPECT_EQ(changes, 0) << "setters send nothing";
    frame();
    click(h->_slider->x() + 20, 9); // the track of the inner slider, away from its knob
    EXPECT_EQ(changes, 1);
}

TEST_F(PaneAccordionTest, ScrollPaneRangeAndScrolling)
{
    auto pane = ScrollPane::create(root.get(), 0, 0);
    frame();
    EXPECT_EQ(pane->get_width(), 100);
    EXPECT_EQ(pane->scrollbar()->x(), 82);
    EXPECT_FALSE(pane->scrollbar()->visible());
    EXPECT_EQ(pane->content->y(), -1);

    // Of the height of 200, 10 is not available to the content, so 190 is visible. The thumb takes
    // 190 / 500 = 0.38 of the track, the maximum is 500 - 190 = 310, and a page is 190.
    pane->setSize(100, 200);
    pane->contentHeight = 500;
    pane->update();
    frame();
    EXPECT_TRUE(pane->scrollbar()->visible());
    EXPECT_DOUBLE_EQ(pane->scrollbar()->slider()->get_thumbPercent(), 0.38);
    EXPECT_EQ(pane->scrollbar()->get_maximum(), 310);
    EXPECT_EQ(pane->scrollbar()->get_pageSize(), 190);
    // One page of 190 takes the content from -1 to -191.
    click(90, 150); // the track below the thumb
    EXPECT_EQ(pane->content->y(), -191);

    // Exactly the visible height, the largest content that still hides the bar.
    pane->contentHeight = 190;
    pane->update();
    frame();
    EXPECT_FALSE(pane->scrollbar()->visible()) << "everything fits";
    pane->set_autoHideScrollBar(false);
    frame();
    EXPECT_TRUE(pane->scrollbar()->visible());

    // A press on the background drags the content within its range, the bar following.
    pane->contentHeight = 500;
    pane->update();
    frame();
    // Puts the content back at -1, so dragging up by 40 gives -41 with the bar at 41. The far drag
    // after it stops at the maximum of 310.
    pane->scrollbar()->set_value(1);
    frame();
    moveTo(40, 100);
    press(40, 100);
    moveTo(40, 60);
    EXPECT_EQ(pane->content->y(), -41);
    EXPECT_EQ(pane->scrollbar()->get_value(), 41);
    moveTo(40, -1000);
    EXPECT_EQ(pane->content->y(), -(500 - 200 + 10));
    release(40, -1000);
    pane->set_dragContent(false);
    EXPECT_FALSE(pane->background()->hasEventListener(platform::events::MouseEvent::MOUSE_DOWN));
    EXPECT_FALSE(pane->background()->useHandCursor());
}

TEST_F(PaneAccordionTest, AccordionKeepsOneWindowOpen)
{
    auto acc = Accordion::create(root.get(), 0, 0);
    frame();
    EXPECT_EQ(acc->get_width(), 100);
    EXPECT_EQ(acc->get_height(), 120);
    auto first = acc->getWindowAt(0);
    auto second = acc->getWindowAt(1);
    EXPECT_EQ(first->get_title(), "Section 1");
    EXPECT_FALSE(first->get_minimized());
    // The open window gets what the other title bar leaves: 120 - 20 = 100.
    EXPECT_EQ(first->get_height(), 100);
    EXPECT_EQ(second->y(), 100);
    EXPECT_EQ(acc->getWindowHeight(), 100);
    EXPECT_EQ(acc->getWindowAt(2), nullptr);

    click(50, 105); // the second title bar
    frame();
    EXPECT_FALSE(second->get_minimized());
    EXPECT_TRUE(first->get_minimized());
    EXPECT_EQ(second->y(), 20);
    // The second window has moved up to y 20, so this hits its title bar again.
    click(50, 25);
    frame();
    EXPECT_FALSE(second->get_minimized()) << "pressing the open window changes nothing";

    acc->addWindow("Third");
    EXPECT_EQ(acc->getWindowCount(), 3);
    EXPECT_TRUE(acc->getWindowAt(2)->get_minimized());
    // Two closed title bars of 20 plus an open window of 40.
    EXPECT_EQ(acc->get_height(), 80);
    EXPECT_EQ(acc->getWindowHeight(), 40);
    // A negative index inserts at the front.
    acc->addWindowAt("Top", -5);
    EXPECT_EQ(acc->getWindowAt(0)->get_title(), "Top");
    // Four windows leave 50 - 3 * 20 = -10 for the open one, yet its height remains 40 instead of
    // going negative.
    acc->setSize(100, 50);
    EXPECT_EQ(acc->getWindowHeight(), 40);
    acc->setSize(160, 300);
    EXPECT_EQ(acc->getWindowHeight(), 300 - 3 * 20);
}
