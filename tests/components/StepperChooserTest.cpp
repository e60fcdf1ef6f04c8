/*
 * Types into, clicks and holds a numeric stepper and a colour chooser, checking the value, the
 * text shown and the change reports. A headless application supplies the clock, which the tests
 * move with app->step, so the timing of a held button can be checked to the millisecond. Typed
 * text enters through the inner text field, whose change event the widget turns into a value and a
 * report of its own, while the value setters report nothing. The chooser's palette is tested by
 * clicking and moving at stage coordinates worked out from where the chooser sits.
 */
#include "WidgetStage.h"
#include "components/ColorChooser.h"
#include "components/NumericStepper.h"
#include "components/SimpleSprite.h"
#include "platform/app/Application.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Error.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace components;
using platform::events::Event;
using platform::events::Listener;

namespace {

struct StepperChooserTest : widgettest::WidgetStage {
    // The application is made before the stage and released after it, so it is there for as long
    // as the widgets and their timers are.
    void SetUp() override
    {
        app = platform::app::Application::createHeadless(640, 384);
        ASSERT_NE(app, nullptr);
        WidgetStage::SetUp();
    }
    void TearDown() override
    {
        WidgetStage::TearDown();
        app.reset();
    }
    // Types into an input as the user would: the field's text changes and it reports the edit.
    static void type(InputText& input, const std::string& text)
    {
        input.get_textField()->setText(text);
        // The true makes the event bubble, so it climbs from the text field to the input around
        // it.
        Event change(Event::CHANGE, true);
        input.get_textField()->dispatchEvent(change);
    }

    std::unique_ptr<platform::app::Application> app;
    int changes = 0;
    Listener counter = Listener::function([this](Event&) { ++changes; });
};

} // namespace

TEST_F(StepperChooserTest, StepperDisplayText)
{
    // Halves round towards positive infinity, so 2.5 gives 3 but -2.5 gives -2. 1.005 * 100 falls
    // just below 100.5 in binary, so it rounds to 100 and shows 1. A negative precision rounds
    // left of the point: 17 at -1 becomes 20. 3e12 must pass through no 32-bit integer.
    struct Case {
        double value;
        int precision;
        const char* text;
    } cases[] = {{0, 1, "0"},
                 {2.5, 0, "3"},
                 {-2.5, 0, "-2"},
                 {1.005, 2, "1"},
                 {0.1 + 0.1 + 0.1, 1, "0.3"},
                 {17, -1, "20"},
                 {3e12, 1, "3000000000000"}};
    for (const auto& c : cases) EXPECT_EQ(NumericStepper::displayText(c.value, c.precision), c.text) << c.value;

    // Parsing stops at the first character that cannot continue the number, so "1.2.3" gives 1.2
    // and "12-" gives 12. With no digit to start from, the result is NaN rather than 0, which
    // keeps "no number" apart from a typed zero.
    struct Parse {
        const char* text;
        double number;
    } parses[] = {{"1.2.3", 1.2}, {"12-", 12}, {"5.", 5}, {"007", 7}, {"-4", -4}};
    for (const auto& p : parses) EXPECT_EQ(NumericStepper::parseLeadingNumber(p.text), p.number) << p.text;
    for (const char* bad : {"-", "", ".", "x1"}) EXPECT_TRUE(std::isnan(NumericStepper::parseLeadingNumber(bad)));
}

TEST_F(StepperChooserTest, StepperLimitsAndSetters)
{
    auto s = NumericStepper::create(root.get(), 0, 0, counter);
    frame();
    EXPECT_EQ(s->valueText()->get_text(), "0");
    EXPECT_EQ(s->minusButton()->x(), 36);
    EXPECT_EQ(s->plusButton()->x(), 68);
    // 9.5 + 1 = 10.5 is over the maximum, so the whole step is refused rather than cut to 10. The
    // step down to 8.5 is accepted and is the single report counted.
    s->set_maximum(10);
    s->set_value(9.5);
    s->increment();
    EXPECT_EQ(s->get_value(), 9.5);
    s->decrement();
    EXPECT_EQ(s->get_value(), 8.5);
    EXPECT_EQ(changes, 1);
    // A value outside the limits is ignored, so 150 leaves 8.5 in place. Moving a limit is
    // different and pulls the value along: a maximum of 5 turns 100 into 5.
    s->set_maximum(100);
    s->set_value(150);
    EXPECT_EQ(s->get_value(), 8.5);
    s->set_value(100);
    EXPECT_EQ(s->get_value(), 100);
    s->set_maximum(5);
    EXPECT_EQ(s->get_value(), 5);
    s->set_minimum(20);
    EXPECT_EQ(s->get_value(), 20) << "the minimum wins, above the maximum";
    EXPECT_EQ(changes, 1) << "setters send nothing";
    // The step must be checked before it is stored, because it still reads 1 after the throw.
    EXPECT_THROW(s->set_step(-1), platform::runtime::Error);
    EXPECT_EQ(s->get_step(), 1);
    // Repeat times below 10 are raised to 10, and the timer's delay has to follow the stored
    // value.
    s->set_repeatTime(5);
    EXPECT_EQ(s->get_repeatTime(), 10);
    EXPECT_EQ(s->repeatTimer()->delay(), 10);
}

TEST_F(StepperChooserTest, StepperTypedText)
{
    auto s = NumericStepper::create(root.get(), 0, 0, counter);
    int inputChanges = 0;
    s->valueText()->addEventListener(Event::CHANGE, Listener::function([&](Event&) { ++inputChanges; }));
    frame();
    // The rows share one stepper and run in order, so a text without a number keeps the value of
    // the row before: "-" leaves 1.2 and the empty text leaves 5.
    struct Case {
        const char* typed;
        double value;
        int changes;
        const char* shown;
    } cases[] = {{"1.2.3", 1.2, 1, "1.2"}, {"-", 1.2, 0, "-"}, {"007", 7, 1, "7"}, {"5.", 5, 1, "5"}, {"", 5, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        changes = 0;
        type(*s->valueText(), c.typed);
        frame();
        EXPECT_EQ(s->get_value(), c.value);
        EXPECT_EQ(changes, c.changes);
        // The text is compared only where the value changed; for "-" and the empty text only the
        // value and the count are checked.
        if (c.changes) {
            EXPECT_EQ(s->valueText()->get_text(), c.shown);
        }
    }
    EXPECT_EQ(inputChanges, 0) << "the input's own change never reaches listeners";
    // A typed number over the maximum is refused, not cut to 10, so the value stays 5 from the
    // rows above.
    s->set_maximum(10);
    changes = 0;
    type(*s->valueText(), "50");
    EXPECT_EQ(s->get_value(), 5);
    EXPECT_EQ(changes, 0);
}

TEST_F(StepperChooserTest, StepperPressAndHoldOnTheManualClock)
{
    auto s = NumericStepper::create(root.get(), 0, 0, counter);
    frame();
    // A short press steps once.
    moveTo(80, 10);
    press(80, 10);
    EXPECT_EQ(s->get_value(), 1);
    // 400 ms is short of the first repeat at 600 ms. The release has to cancel that pending
    // repeat, or the next 1000 ms would add steps.
    app->step(400);
    release(80, 10);
    app->step(1000);
    EXPECT_EQ(s->get_value(), 1);
    EXPECT_EQ(changes, 1);

    // Held: the second step 600 ms after the press, then one every 100 ms until the release anywhere.
    press(80, 10);
    // The press itself already steps from 1 to 2. The tick at 600 ms gives 3, and the next 300 ms
    // hold three ticks, giving 6.
    app->step(599);
    EXPECT_EQ(s->get_value(), 2);
    app->step(1);
    EXPECT_EQ(s->get_value(), 3);
    app->step(300);
    EXPECT_EQ(s->get_value(), 6);
    moveTo(500, 300);
    release(500, 300);
    app->step(1000);
    EXPECT_EQ(s->get_value(), 6);

    // "-" holds down; at a limit the ticks go on and change nothing.
    s->set_minimum(4);
    // From 6 the press gives 5 and the tick at 600 ms gives 4. The ticks at 700 and 800 ms would
    // go below the minimum, so there are two reports.
    changes = 0;
    moveTo(45, 10);
    press(45, 10);
    app->step(800);
    EXPECT_EQ(s->get_value(), 4);
    EXPECT_EQ(changes, 2);

    // Destroyed while held: its timers stop and the stage's release no longer reaches it.
    std::weak_ptr<NumericStepper> gone = s;
    root->removeChild(s);
    s.reset();
    frame();
    // The button is still down here, so this holds only if neither the timers nor the stage's
    // listener owns the stepper.
    EXPECT_TRUE(gone.expired());
    app->step(500);
    release(45, 10);
}

TEST_F(StepperChooserTest, ChooserValueParsing)
{
    auto c = ColorChooser::create(root.get(), 0, 0, 0xFF0000, counter);
    frame();
    EXPECT_EQ(c->input()->get_text(), "FF0000");
    EXPECT_EQ(c->get_width(), 81);
    EXPECT_EQ(c->get_height(), 32);
    // The text is padded to six digits and grows to eight when the top byte is set. The cast is
    // needed because 0xAB123456 does not fit in int32_t, and braces reject a narrowing constant.
    struct Set {
        int32_t value;
        const char* text;
    } sets[] = {
        {0x00ff00, "00FF00"}, {255, "0000FF"}, {0, "000000"}, {int32_t(0xAB123456), "AB123456"}, {-1, "FFFFFFFF"}};
    for (const auto& s : sets) {
        c->set_value(s.value);
        EXPECT_EQ(c->input()->get_text(), s.text);
        EXPECT_EQ(c->get_value(), s.value);
    }
    EXPECT_EQ(changes, 0) << "setting the value sends nothing";

    int inputChanges = 0;
    // Priority -1 places this listener after those with the default priority, so it would see the
    // event only if none of them stopped it.
    c->input()->addEventListener(Event::CHANGE, Listener::function([&](Event&) { ++inputChanges; }), false, -1);
    // Typed text is put in upper case but not padded: 255 shows FF here, against 0000FF from the
    // setter. Parsing takes the leading hex digits, after optional space and sign, and gives 0
    // when there are none. Each edit reports once.
    struct Typed {
        const char* typed;
        int32_t value;
        const char* shown;
    } typed[] = {{"ff", 255, "FF"}, {"", 0, ""}, {"1g", 1, "1G"}, {"G", 0, "G"}, {" -1", -1, " -1"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        changes = 0;
        type(*c->input(), t.typed);
        EXPECT_EQ(c->get_value(), t.value);
        EXPECT_EQ(c->input()->get_text(), t.shown);
        EXPECT_EQ(changes, 1);
    }
    EXPECT_EQ(inputChanges, 0);
    EXPECT_EQ(ColorChooser::parseHex("123456789"), int32_t(0x23456789)) << "the low 32 bits";
}

TEST_F(StepperChooserTest, ChooserPaletteOpensOnTheRootStage)
{
    auto holder = SimpleSprite::create();
    root->addChild(holder);
    // The holder's y of 100 plus the chooser's own (10, 100) puts the chooser at (10, 200) on the
    // stage, the base of the click positions below.
    holder->setY(100);
    auto c = ColorChooser::create(holder.get(), 10, 100, 0xFF0000, counter);
    EXPECT_EQ(c->stage(), nullptr) << "kit insertion gives the chooser no stage";
    c->set_model(nullptr);
    c->set_usePopup(true);
    frame();
    click(10 + 60, 200 + 10); // the swatch
    ASSERT_EQ(c->colorsContainer()->parent(), stage.get()) << "opened on the program's stage";
    EXPECT_EQ(c->colorsContainer()->y(), 222);
    click(10 + 60, 200 + 10);
    EXPECT_EQ(c->colorsContainer()->parent(), nullptr) << "a second swatch click closes it";

    c->set_popupAlign(ColorChooserAlign::TOP);
    // Opened upwards, the 100-pixel palette and a gap of 4 end at the chooser's top of 200, so the
    // palette starts at y 96.
    click(10 + 60, 200 + 10);
    EXPECT_EQ(c->colorsContainer()->y(), 200 - 100 - 4);
    // Hovering changes what get_value returns without a report. Leaving the palette must put the
    // old colour back, or closing it would keep a colour nobody picked.
    moveTo(10 + 5, 96 + 50);
    EXPECT_NE(c->get_value(), 0xFF0000) << "browsing previews";
    EXPECT_EQ(changes, 0);
    moveTo(600, 370);
    EXPECT_EQ(c->get_value(), 0xFF0000) << "leaving restores";
    click(600, 370);
    EXPECT_EQ(c->colorsContainer()->parent(), nullptr) << "a click elsewhere closes it";

    click(10 + 60, 200 + 10);
    // The palette starts at (10, 96), so this click lands on its pixel (15 - 10, 195 - 96) = (5,
    // 99). A click on a colour commits it, closes the palette and sends the one report.
    click(10 + 5, 96 + 99);
    EXPECT_EQ(c->colorsContainer()->parent(), nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(c->get_value(), int32_t(c->colors()->getPixel(5, 99)));

    c->set_usePopup(false);
    click(10 + 60, 200 + 10);
    EXPECT_EQ(c->colorsContainer()->parent(), nullptr) << "without the pop-up the swatch does nothing";
}
