/*
 * Drives horizontal and vertical sliders and the scroll bar on a test stage, checking handle
 * positions, values and change reports. Each test builds a widget under the stage's root, runs a
 * frame, then changes it through setters or through mouse moves, presses and releases. A shared
 * listener, passed to some of the create calls, adds one to changes for each event. Pointer
 * positions are in stage coordinates while handle positions are relative to the slider, so a
 * slider at x 100 with its handle at 45 is grabbed near x 145.
 */
#include "WidgetStage.h"
#include "components/HSlider.h"
#include "components/ScrollSlider.h"
#include "components/VScrollBar.h"
#include "components/VSlider.h"
#include "platform/events/MouseEvent.h"
#include "support/EventRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace components;
using platform::events::Event;
using platform::events::Listener;

namespace {

struct SliderTest : widgettest::WidgetStage {
    int changes = 0;
    // The lambda holds this fixture's address, so it must not run once the fixture is gone. gtest
    // builds a new fixture for each test, so the count starts at 0 every time.
    Listener counter = Listener::function([this](Event&) { ++changes; });
};

} // namespace

TEST_F(SliderTest, DefaultsAndHandlePlacement)
{
    auto h = HSlider::create(root.get(), 0, 0);
    auto v = VSlider::create(root.get(), 0, 0);
    frame();
    EXPECT_EQ(h->get_width(), 100);
    EXPECT_EQ(h->get_height(), 10);
    EXPECT_EQ(v->get_width(), 10);
    EXPECT_EQ(v->get_height(), 100);
    EXPECT_EQ(h->get_tick(), 0.01);
    EXPECT_EQ(h->handle()->x(), 0);
    EXPECT_EQ(v->handle()->x(), -3);
    EXPECT_EQ(v->handle()->y(), 90);

    // Both handles travel 90 pixels, the length of 100 less the handle's 10, and the vertical one
    // counts from the bottom: 50 gives x = 0.5 * 90 = 45 and y = 90 - 45 = 45. The raw value is
    // clamped, so 150 ends at x 90 and y 0.
    struct Case {
        double value;
        double hx, vy, raw;
    } cases[] = {{50, 45, 45, 50}, {100, 90, 0, 100}, {0, 0, 90, 0}, {150, 90, 0, 100}, {-7, 0, 90, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(h->set_value(c.value), c.value) << "the setter returns what it was given";
        v->set_value(c.value);
        EXPECT_EQ(h->get_rawValue(), c.raw);
        EXPECT_EQ(h->handle()->x(), c.hx);
        EXPECT_EQ(v->handle()->y(), c.vy);
    }
}

TEST_F(SliderTest, RangeTickAndReversedLimits)
{
    auto s = HSlider::create(root.get(), 0, 0);
    frame();
    // Only the minimum moves here, so the limits are 200 and the default 100, and the value 0 is
    // clamped to the nearer of them, 100. Setting all three at once, as below, avoids this passing
    // state and keeps 250.
    s->set_minimum(200);
    EXPECT_EQ(s->get_rawValue(), 100) << "after the minimum the limits are reversed";
    s->setSliderParams(200, 300, 250);
    EXPECT_EQ(s->get_value(), 250);

    // Reversed limits still place the handle by proportion: (30 - 100) / (0 - 100) = 0.7, and 0.7
    // * 90 = 63. The clamp has to work with the limits in either order, so 150 becomes 100 and -5
    // becomes 0.
    s->setSliderParams(100, 0, 30);
    EXPECT_EQ(s->get_rawValue(), 30);
    EXPECT_DOUBLE_EQ(s->handle()->x(), 63);
    s->set_value(150);
    EXPECT_EQ(s->get_rawValue(), 100);
    s->set_value(-5);
    EXPECT_EQ(s->get_rawValue(), 0);

    s->setSliderParams(0, 100, 0);
    // Reading gives the nearest multiple of the tick, with halves going up: 0.3 / 0.25 = 1.2
    // becomes 1 and reads 0.25, while 0.375 / 0.25 = 1.5 becomes 2 and reads 0.5. The comparison
    // has a tolerance because multiples of 0.01 are not exact in binary.
    struct Case {
        double tick, raw, read;
    } cases[] = {{0.25, 0.3, 0.25}, {0.25, 0.375, 0.5}, {0.01, 33.336, 33.34}, {1, 2.5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        s->set_tick(c.tick);
        s->set_value(c.raw);
        EXPECT_NEAR(s->get_value(), c.read, 1e-9);
    }
}

TEST_F(SliderTest, RoundingNeverOverflowsOrDividesByZero)
{
    auto s = HSlider::create(root.get(), 0, 0);
    frame();
    {
        testsupport::LogCapture log;
        // NaN fails every ordered comparison, so a plain check for tick <= 0 would let it in; it
        // has to be refused too.
        for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) s->set_tick(bad);
        EXPECT_EQ(s->get_tick(), 0.01) << "a tick of 0 or less is refused";
        EXPECT_TRUE(log.contains("tick"));
    }
    // The value divided by the tick is about 5e11, far past the 32-bit limit of about 2.1e9. With
    // the tick of 1e-3 it reaches 1e15, still below 2^53, so a double holds it exactly.
    s->setSliderParams(0, 1e12, 5e11 + 0.4);
    s->set_tick(1);
    EXPECT_EQ(s->get_value(), 5e11) << "rounded without a 32-bit wrap";
    s->set_tick(1e-3);
    s->set_value(1e12);
    EXPECT_EQ(s->get_value(), 1e12);

    s->setSliderParams(5, 5, 5);
    EXPECT_EQ(s->handle()->x(), 0) << "equal limits keep the handle at the start";
    auto v = VSlider::create(root.get(), 0, 0);
    frame();
    v->setSliderParams(5, 5, 5);
    EXPECT_EQ(v->handle()->y(), 90) << "a vertical slider starts at its bottom";
    s->setSliderParams(0, 100, 50);
    // A slider as long as its handle has 10 - 10 = 0 pixels of travel, so dividing by the travel
    // would give infinity or NaN.
    s->setSize(10, 10);
    frame();
    EXPECT_TRUE(std::isfinite(s->handle()->x()));
}

TEST_F(SliderTest, TrackPressAndKnobDrag)
{
    auto s = HSlider::create(root.get(), 100, 50, counter);
    s->set_value(50);
    frame();
    // The knob lies above the track: each press is away from where the knob is then.
    struct Case {
        // A track press centres the 10-pixel handle on the pointer, then clamps it: 102 is 2
        // pixels in, and 2 - 5 = -3 becomes 0; 198 gives 93, which becomes 90; 150 gives 45, the
        // value 50.
        double px, hx, value;
    } cases[] = {{102, 0, 0}, {198, 90, 100}, {150, 45, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.px);
        int before = changes;
        click(c.px, 55);
        EXPECT_EQ(s->handle()->x(), c.hx);
        EXPECT_EQ(s->get_value(), c.value);
        EXPECT_EQ(changes, before + 1) << "a press on the track always reports a change";
    }

    // Drag the knob (at x 145..161 on the stage) by 20 pixels, then past the end, then release off the slider.
    changes = 0;
    moveTo(150, 55);
    press(150, 55);
    EXPECT_TRUE(s->isDragging());
    // The press keeps the grab point, so the handle moves by the pointer's 20 pixels, from 45 to
    // 65. The value is 65 / 90 * 100 = 72.222, read as 72.22 with the tick of 0.01.
    moveTo(170, 55);
    EXPECT_EQ(s->handle()->x(), 65);
    EXPECT_NEAR(s->get_value(), 72.22, 1e-9);
    EXPECT_EQ(changes, 1);
    moveTo(170, 80);
    EXPECT_EQ(changes, 1) << "a move that keeps the value reports nothing";
    moveTo(400, 55);
    EXPECT_EQ(s->get_value(), 100);
    release(400, 300);
    EXPECT_FALSE(s->isDragging());
    int after = changes;
    moveTo(120, 55);
    EXPECT_EQ(changes, after) << "the release anywhere ended the drag";

    s->set_backClick(false);
    frame();
    // The drag left the value at 100 and the handle at stage x 190, so the press at 105 meets bare
    // track.
    int c0 = changes;
    click(105, 55);
    EXPECT_EQ(changes, c0) << "presses on the track do nothing";
}

TEST_F(SliderTest, VerticalDragTopIsMaximum)
{
    auto s = VSlider::create(root.get(), 10, 10, counter);
    frame();
    moveTo(15, 105); // the knob at y 90..106 in the slider
    press(15, 105);
    // Both moves go well past the ends, so the handle is clamped: the top gives the maximum and
    // the bottom the minimum. The drag is then ended by drop(), with no mouse release.
    moveTo(15, -50);
    EXPECT_EQ(s->get_value(), 100);
    moveTo(15, 500);
    EXPECT_EQ(s->get_value(), 0);
    s->drop();
    EXPECT_FALSE(s->isDragging());
}

TEST_F(SliderTest, ScrollBarThumbGeometry)
{
    auto bar = VScrollBar::create(root.get(), 0, 0);
    frame();
    const auto& sl = bar->slider();
    EXPECT_EQ(sl->get_width(), 18);
    EXPECT_EQ(sl->get_height(), 100);
    EXPECT_EQ(sl->get_minimum(), 1);
    EXPECT_EQ(sl->get_maximum(), 1);
    EXPECT_EQ(bar->get_value(), 1);
    EXPECT_EQ(sl->handle()->height(), 103) << "thumb of 100 plus the hidden knob's 3 above";

    bar->set_height(300);
    bar->setThumbPercent(0.25);
    bar->setSliderParams(0, 600, 0);
    frame();
    EXPECT_EQ(sl->handle()->height(), 78);
    // The thumb is 0.25 * 300 = 75 plus 3, so 300 - 78 = 222 pixels of travel remain, and 300 out
    // of 600 lies at 111.
    struct Case {
        double v, y;
    } cases[] = {{0, 0}, {300, 111}, {600, 222}};
    for (const auto& c : cases) {
        bar->set_value(c.v);
        EXPECT_EQ(sl->handle()->y(), c.y) << c.v;
    }
    // The setter returns its argument unchanged, but the share it stores is cut to 1.
    EXPECT_EQ(bar->setThumbPercent(2), 2);
    EXPECT_EQ(sl->get_thumbPercent(), 1.0);
    // 0.01 * 300 would be 3 pixels; the thumb is raised to the track's 18, plus the 3 above.
    bar->setThumbPercent(0.01);
    frame();
    EXPECT_EQ(sl->handle()->height(), 21) << "the thumb is never shorter than the track is thick";

    bar->set_maximum(700);
    bar->set_maximum(600);
    bar->set_value(700);
    EXPECT_EQ(bar->get_value(), 600);

    auto empty = VScrollBar::create(root.get(), 0, 0);
    empty->set_maximum(0);
    EXPECT_EQ(empty->get_value(), 1) << "a reversed range keeps the value between 0 and 1";
    EXPECT_EQ(empty->slider()->handle()->y(), 0);
}

TEST_F(SliderTest, ScrollBarPagesAndAutoHide)
{
    testsupport::EventRecorder rec;
    auto bar = VScrollBar::create(root.get(), 0, 0, counter);
    bar->set_height(300);
    bar->setThumbPercent(0.25);
    bar->set_pageSize(50);
    bar->setSliderParams(0, 600, 580);
    Event* seen = nullptr;
    Event* sent = nullptr;
    bar->addEventListener(Event::CHANGE, Listener::function([&](Event& e) { seen = &e; }));
    // Priority 5 puts this listener ahead of those with the default priority. Only the addresses
    // of the two events are compared; they are not dereferenced after the click.
    bar->slider()->addEventListener(Event::CHANGE, Listener::function([&](Event& e) { sent = &e; }), false, 5);
    frame();
    // At 580 the thumb starts near 580 / 600 * 222 = 215, so a press at 5 goes back one page. A
    // press at 299 goes forward to 630, cut to 600. The count of 3 also needs set_value to stay
    // silent.
    click(9, 5); // above the thumb
    EXPECT_EQ(bar->get_value(), 530);
    EXPECT_EQ(seen, sent) << "the bar passes on the slider's own event";
    bar->set_value(580);
    click(9, 299); // below the thumb
    EXPECT_EQ(bar->get_value(), 600);
    click(9, 299);
    EXPECT_EQ(bar->get_value(), 600);
    EXPECT_EQ(changes, 3) << "every press reports, even past the end";
    // At 20 the thumb starts near y 7, just below the press at 5, and 20 - 50 is cut to 0.
    bar->set_value(20);
    click(9, 5);
    EXPECT_EQ(bar->get_value(), 0);

    bar->set_autoHide(true);
    bar->setThumbPercent(1);
    frame();
    EXPECT_FALSE(bar->visible());
    bar->setThumbPercent(0.99);
    bar->set_pageSize(50);
    frame();
    EXPECT_TRUE(bar->visible());
}

TEST_F(SliderTest, ScrollThumbDrag)
{
    auto bar = VScrollBar::create(root.get(), 0, 0, counter);
    bar->set_height(300);
    bar->setThumbPercent(0.25);
    bar->setSliderParams(0, 600, 0);
    frame();
    moveTo(9, 30);
    press(9, 30);
    // 111 pixels is half of the 222 pixels of travel, hence half of 600.
    moveTo(9, 30 + 111);
    EXPECT_NEAR(bar->get_value(), 300, 0.01);
    EXPECT_EQ(changes, 1);
    moveTo(9, 1000);
    EXPECT_EQ(bar->get_value(), 600);
    moveTo(12, 1000);
    EXPECT_EQ(changes, 2) << "an unchanged value reports nothing";
    release(9, 1000);
    EXPECT_FALSE(bar->slider()->isDragging());
}

TEST_F(SliderTest, DestroyedDuringDragLeavesNoListener)
{
    auto s = HSlider::create(root.get(), 0, 0, counter);
    frame();
    moveTo(5, 5);
    press(5, 5);
    root->removeChild(s);
    // A weak_ptr does not own the slider, so once the parent and s let go, it expires only if no
    // listener on the stage holds an owning pointer.
    std::weak_ptr<Slider> gone = s;
    s.reset();
    frame();
    EXPECT_TRUE(gone.expired()) << "the stage's listeners do not keep the slider";
    moveTo(50, 5);
    release(50, 5);
    EXPECT_FALSE(stage->hasEventListener(platform::events::MouseEvent::MOUSE_MOVE));
}
