// Text inputs (typing, masking, limits, "change" from the input only), progress bar scale and the frame-rate
// meter counting on the manual clock.

#include "components/FPSMeter.h"
#include "components/InputText.h"
#include "components/KitFixture.h"
#include "components/ProgressBar.h"
#include "platform/app/Clock.h"
#include "platform/events/EventDispatcher.h"
#include "support/EventRecorder.h"

#include <gtest/gtest.h>

using namespace components;
using platform::app::Clock;
using platform::events::Event;
using platform::events::Listener;

namespace {

class InputTextTest : public kittest::KitFixture {
protected:
    // Text goes in through the stage, so an input receives it only after the test has given its
    // text field the focus.
    void type(const std::string& text) { stage->handleInput(testsupport::textInput(text)); }
};

// Runs the meter on a clock that moves only when a test sets it, so intervals are exact and no
// test waits.
class FPSMeterTest : public kittest::KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        Clock::useManualClock(10000);
    }
    void TearDown() override
    {
        // The clock is shared by the whole process; left on manual it would stand still for later
        // tests.
        Clock::useRealClock();
        KitFixture::TearDown();
    }
    // One frame at the manual time `ms`.
    void frameAt(int64_t ms)
    {
        Clock::setManual(ms);
        // The broadcast is what a meter counts. It also reaches the meters of earlier steps that
        // are still listening.
        platform::events::EventDispatcher::broadcastEnterFrame();
    }
    // `frames` frames spread over `ms` milliseconds after `start`, the last one exactly at start + ms.
    void frames(int64_t start, int frames, int64_t ms)
    {
        // Multiplying before dividing keeps the rounding from adding up: 59 frames over 1003 ms
        // start at 17 and 34, and the last is exactly 1003.
        for (int k = 1; k <= frames; ++k) frameAt(start + ms * k / frames);
    }
};

} // namespace

TEST_F(InputTextTest, TypingSendsOneChangeFromTheInputWithTheNewText)
{
    std::vector<std::string> seen;
    // Declared before it is assigned because the listener captures it by reference and reads it
    // when a change arrives, by which time create has returned.
    InputTextPtr input;
    input = InputText::create(root.get(), 10, 10, "",
                              Listener::function([&](Event&) { seen.push_back(input->get_text()); }));
    testsupport::EventRecorder rec;
    // Listening on the parent shows what leaves the input: if the inner text field's own event
    // bubbled up too, each edit would be logged twice.
    rec.listen(*root, "root", {Event::CHANGE});
    EXPECT_EQ(input->get_width(), 0) << "0 by 0 until its owner sizes it";
    input->setSize(120, 32);
    input->set_text("from code");
    Component::drawAll();
    EXPECT_TRUE(seen.empty()) << "text set from code sends no change";

    input->set_text("");
    Component::drawAll();
    stage->setFocus(input->get_textField().get());
    type("h");
    type("i");
    EXPECT_EQ(seen, (std::vector<std::string>{"h", "hi"}));
    EXPECT_EQ(input->get_text(), "hi") << "before any redraw";
    EXPECT_EQ(rec.log, (std::vector<std::string>{"change@root", "change@root"}))
        << "one change per edit reaches the owner's ancestors, re-sent from the input";

    input->set_maxChars(3);
    // "hi" has room for one more character under the limit of 3, so "x" is kept and "yz" is
    // dropped.
    type("xyz");
    EXPECT_EQ(input->get_text(), "hix");
    EXPECT_EQ(input->get_maxChars(), 3);
}

TEST_F(InputTextTest, GeometryAndMasking)
{
    auto input = InputText::create(root.get(), 0, 0, "secret");
    input->setSize(120, 32);
    Component::drawAll();
    auto tf = input->get_textField();
    // A margin of 2 on both sides: 120 - 4 = 116.
    EXPECT_EQ(tf->width(), 116);
    EXPECT_EQ(tf->x(), 2);
    const double oneLine = tf->height();
    EXPECT_LE(oneLine, 32);
    EXPECT_DOUBLE_EQ(oneLine, tf->textHeight() + 4);
    // Centred vertically and rounded to a whole pixel; a field 19 high would give floor(16 - 9.5 +
    // 0.5) = 7.
    EXPECT_EQ(tf->y(), std::floor(32 / 2.0 - oneLine / 2 + 0.5));
    EXPECT_TRUE(tf->border());
    EXPECT_EQ(tf->borderColor(), Style::BUTTON_BACKGROUND);
    EXPECT_EQ(tf->defaultTextFormat().color, Style::INPUT_TEXT);

    input->set_password(true);
    EXPECT_FALSE(tf->displayAsPassword()) << "masking starts at the next draw";
    Component::drawAll();
    EXPECT_TRUE(tf->displayAsPassword());

    input->set_password(false);
    input->set_text("");
    Component::drawAll();
    EXPECT_DOUBLE_EQ(tf->height(), oneLine) << "an empty input is one line high";
    EXPECT_EQ(tf->text(), "");

    input->set_enabled(false);
    EXPECT_EQ(input->alpha(), 0.5);
    // The point lies inside the input, so a hit on anything else shows that a disabled input takes
    // no pointer events.
    EXPECT_FALSE(input->contains(stage->hitTarget(30, 16)));
}

TEST(ProgressBar, ScaleFollowsValueOverMaximum)
{
    Style::resetToInitial();
    Style::setStyle("nord-dark");
    struct Case {
        const char* what;
        double value, maximum;
        double storedValue, scale;
    } cases[] = {
        {"half", 0.5, 1, 0.5, 0.5},
        {"above the maximum", 5, 1, 1, 1},
        {"maximum below the value", 0.5, 0.25, 0.25, 1},
        {"larger maximum", 0.5, 10, 0.5, 0.05},
        {"negative values stay", -0.5, 1, -0.5, -0.5},
        {"zero maximum shows nothing", 0.5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = ProgressBar::create();
        Component::drawAll();
        EXPECT_EQ(bar->get_width(), 100);
        EXPECT_EQ(bar->get_height(), 10);
        EXPECT_EQ(bar->bar()->scaleX(), 0);
        EXPECT_EQ(bar->set_value(c.value), c.value) << "returns the value given";
        bar->set_maximum(c.maximum);
        EXPECT_DOUBLE_EQ(bar->get_value(), c.storedValue);
        EXPECT_DOUBLE_EQ(bar->bar()->scaleX(), c.scale);
        EXPECT_EQ(Component::queuedCount(), 0u) << "values change the scale, not the drawing";
    }
    auto bar = ProgressBar::create();
    bar->setSize(200, 16);
    Component::drawAll();
    bar->set_value(0.25);
    EXPECT_EQ(bar->bar()->x(), 1);
    EXPECT_EQ(bar->bar()->y(), 1);
    // The bar lies one pixel inside the frame, so its full width is 198 and a quarter of that is
    // 49.5; its height is 16 - 2 = 14.
    EXPECT_DOUBLE_EQ(bar->bar()->width(), 49.5);
    EXPECT_DOUBLE_EQ(bar->bar()->height(), 14);
    EXPECT_DOUBLE_EQ(bar->back()->width(), 200);
}

TEST_F(FPSMeterTest, ReadingsOverIntervalsOfAtLeastASecond)
{
    struct Case {
        int frames;
        int64_t ms;
        int fps;
    } cases[] = {{60, 1000, 60}, {59, 1003, 59}, {45, 1500, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        auto meter = FPSMeter::create(root.get(), 0, 0);
        const int64_t start = Clock::nowMs();
        Component::drawAll();
        EXPECT_EQ(meter->label()->get_text(), "FPS:0");
        EXPECT_EQ(meter->get_width(), 50);
        EXPECT_EQ(meter->get_height(), 20);
        frames(start, c.frames, c.ms);
        EXPECT_EQ(meter->get_fps(), c.fps);
        EXPECT_EQ(meter->label()->get_text(), "FPS:" + std::to_string(c.fps));
        // Leaving the stage ends this meter's counting before the next case sends its frames.
        root->removeChild(meter);
    }
}

TEST_F(FPSMeterTest, ReadingWaitsForTheFrameAfterASecond)
{
    auto meter = FPSMeter::create(root.get(), 0, 0);
    Component::drawAll();
    const int64_t start = Clock::nowMs();
    frameAt(start + 999);
    EXPECT_EQ(meter->get_fps(), 0);
    // The frame at 999 ms was counted but came too early for a reading. This one makes it two
    // frames in 1016 ms, or 1.97, which rounds to 2.
    frameAt(start + 1016);
    EXPECT_EQ(meter->get_fps(), 2);
    meter->set_prefix("fps:");
    Component::drawAll();
    EXPECT_EQ(meter->label()->get_text(), "FPS:2") << "a new prefix shows at the next reading";
    // A direct draw writes the label again with the new prefix and the last reading, without
    // waiting for an interval to end.
    meter->draw();
    EXPECT_EQ(meter->label()->get_text(), "fps:2");
}

TEST_F(FPSMeterTest, OffStageCountsOnlyAfterStartAndStopKeepsTheCounters)
{
    auto offStage = FPSMeter::create(nullptr, 0, 0);
    int64_t t = Clock::nowMs();
    frames(t, 60, 1000);
    Component::drawAll();
    EXPECT_EQ(offStage->get_fps(), 0) << "not on the stage: no counting until start";
    EXPECT_EQ(offStage->label()->get_text(), "FPS:0");

    auto meter = FPSMeter::create(root.get(), 0, 0);
    t = Clock::nowMs();
    frames(t, 30, 500);
    meter->stop();
    Clock::setManual(t + 4500);
    // Starting again keeps both the count of 30 and the start of the interval, so the next frame
    // gives 31 / 4.516 = 6.9, rounded to 7.
    meter->start();
    frameAt(t + 4516);
    EXPECT_EQ(meter->get_fps(), 7) << "31 frames over the whole 4516 ms, pause included";
    // That reading began a new interval at t + 4516, so the pause no longer weighs on this one.
    frames(t + 4516, 60, 1000);
    EXPECT_EQ(meter->get_fps(), 60);

    root->removeChild(meter);
    t = Clock::nowMs();
    // These frames would read 30 if the meter still listened, so the unchanged 60 proves that it
    // does not.
    frames(t, 30, 1000);
    EXPECT_EQ(meter->get_fps(), 60) << "leaving the stage stops the count";
}
