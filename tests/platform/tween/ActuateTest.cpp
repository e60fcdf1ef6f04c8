/*
 * Drives the tween engine with a hand-set millisecond clock and checks the fields of the targets
 * after each step. The engine's state is static, so the fixture resets it before and after each
 * test and installs a clock that reads its own time. A test starts tweens, moves the time with
 * advanceTo, which also runs an update, and then reads the values. The frame-broadcast test
 * instead sets the time itself and lets the broadcast run the update.
 */
#include "platform/tween/Actuate.h"

#include "platform/events/EventDispatcher.h"
#include "platform/tween/Linear.h"
#include "platform/tween/Quad.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace platform::tween;

namespace {

// A display-like target: numeric x, y, alpha and a visible flag.
class Box : public platform::events::EventDispatcher {
public:
    double x = 0;
    double y = 0;
    double alpha = 1;
    bool visible = true;
};

// Only glow is registered for this type; x is found through the accessors registered for Box.
class FancyBox : public Box {
public:
    double glow = 0;
};

// A program object that is no event dispatcher.
struct Counter {
    double value = 0;
};

class ActuateTest : public ::testing::Test {
protected:
    // The static flag makes registration happen once per process, while the engine reset and the
    // clock are renewed for each test, because the clock reads a member of the current fixture
    // object.
    void SetUp() override
    {
        static bool defined = false;
        if (!defined) {
            TweenProperties::define<Box>(
                "x", [](Box& b) { return b.x; }, [](Box& b, double v) { b.x = v; });
            TweenProperties::define<Box>(
                "y", [](Box& b) { return b.y; }, [](Box& b, double v) { b.y = v; });
            TweenProperties::define<Box>(
                "alpha", [](Box& b) { return b.alpha; }, [](Box& b, double v) { b.alpha = v; });
            // Tweens work in doubles, so the flag reads as 1 or 0 and a write of anything other
            // than 0 turns it on.
            TweenProperties::define<Box>(
                "visible", [](Box& b) { return b.visible ? 1.0 : 0.0; }, [](Box& b, double v) { b.visible = v != 0; });
            TweenProperties::define<FancyBox>(
                "glow", [](FancyBox& b) { return b.glow; }, [](FancyBox& b, double v) { b.glow = v; });
            TweenProperties::define<Counter>(
                "value", [](Counter& c) { return c.value; }, [](Counter& c, double v) { c.value = v; });
            defined = true;
        }
        Actuate::reset();
        Actuate::setClock([this] { return now; });
    }
    void TearDown() override
    {
        Actuate::reset();
        // The installed clock captured this fixture, so it has to go before the fixture is
        // destroyed.
        Actuate::setClock(nullptr);
    }
    void advanceTo(int64_t ms)
    {
        // Set before the update, so a tween started from a callback during that update reads the
        // same time from the clock.
        now = ms;
        Actuate::update(now);
    }

    // Time starts at 1000, so a tween of one second started at once ends at 2000.
    int64_t now = 1000;
};

} // namespace

TEST_F(ActuateTest, DefaultEaseIsExponentialOutAndTheEndIsExact)
{
    auto box = std::make_shared<Box>();
    box->x = 10;
    auto t = Actuate::tween(box, 1.0, {{"x", 110}});
    // The curve is 1 - 2^(-10k). At 1100, k is 0.1 and the curve gives 0.5, so x is 10 + 100 * 0.5
    // = 60; at 1500 it gives 0.96875, so x is 106.875.
    const struct {
        int64_t at;
        double x;
    } samples[] = {{1000, 10}, {1100, 60}, {1500, 106.875}, {2000, 110}};
    for (const auto& s : samples) {
        SCOPED_TRACE(s.at);
        advanceTo(s.at);
        EXPECT_NEAR(box->x, s.x, 1e-9);
    }
    // Exact on purpose: the bare formula would give 1 - 1/1024 at k = 1 and leave x just short of
    // 110.
    EXPECT_EQ(box->x, 110.0);
    EXPECT_FALSE(t->isActive());
    EXPECT_EQ(Actuate::activeCount(), 0u);
}

TEST_F(ActuateTest, ReflectedRepeatsRunBackAndForthAndEndOnTheLastRun)
{
    // A blink: alpha to 0 over 150 ms, Quad ease-out, six more runs, each reflected: seven runs end at 0.
    auto box = std::make_shared<Box>();
    int completions = 0;
    double alphaAtCompletion = -1;
    Actuate::tween(box, 0.15, {{"alpha", 0}})->ease(Quad::easeOut()).repeat(6).reflect().onComplete([&] {
        ++completions;
        alphaAtCompletion = box->alpha;
    });
    // Halfway through the first run: Quad ease-out gives 0.75, so alpha is 1 - 0.75 = 0.25.
    advanceTo(1075);
    EXPECT_NEAR(box->alpha, 0.25, 1e-9);
    advanceTo(1150 + 75); // backwards: value = 1 + (0 - 1) * ease(1 - 0.5)
    EXPECT_NEAR(box->alpha, 0.25, 1e-9);
    advanceTo(1150 + 120); // backwards at k = 0.8: ease(0.2) = 0.36
    EXPECT_NEAR(box->alpha, 0.64, 1e-9);
    advanceTo(1300 + 30); // forward again at k = 0.2
    EXPECT_NEAR(box->alpha, 0.64, 1e-9);
    EXPECT_EQ(completions, 0);
    advanceTo(1000 + 6 * 150 + 75); // seventh run, forward
    EXPECT_NEAR(box->alpha, 0.25, 1e-9);
    EXPECT_EQ(completions, 0);
    advanceTo(1000 + 7 * 150);
    EXPECT_EQ(box->alpha, 0.0);
    EXPECT_FALSE(box->visible); // faded to 0: ends invisible
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(alphaAtCompletion, 0.0); // the callback runs after the final update
    // A further update after the end must not call the callback again.
    advanceTo(3000);
    EXPECT_EQ(completions, 1);
}

TEST_F(ActuateTest, RepeatsWithoutReflectRestartFromTheOriginalStart)
{
    auto box = std::make_shared<Box>();
    box->alpha = 0;
    box->visible = false;
    int completions = 0;
    Actuate::tween(box, 0.1, {{"alpha", 0.7}})->repeat(3).onComplete([&] { ++completions; });
    // Starting the tween doesn't show the box yet; that comes with an update.
    EXPECT_FALSE(box->visible);
    advanceTo(1050);
    EXPECT_NEAR(box->alpha, 0.7 * 0.96875, 1e-9);
    EXPECT_TRUE(box->visible); // auto-visibility while alpha animates
    // The curve gives 0.5 here, hence 0.7 * 0.5 = 0.35. A run that started from the reached value
    // would stay at 0.7.
    advanceTo(1100 + 10); // second run, k = 0.1: from the original 0 again
    EXPECT_NEAR(box->alpha, 0.35, 1e-9);
    // Three repeats make four runs of 100 ms, so the end is at 1400 and this is one millisecond
    // before it.
    advanceTo(1399);
    EXPECT_EQ(completions, 0);
    // One late frame past the end of all four runs lands exactly once.
    advanceTo(1700);
    EXPECT_EQ(box->alpha, 0.7);
    EXPECT_EQ(completions, 1);
}

TEST_F(ActuateTest, OverwriteStopsTheSamePropertyOfTheSameTargetWithoutCompleting)
{
    auto box = std::make_shared<Box>();
    auto other = std::make_shared<Box>();
    int firstDone = 0, secondDone = 0, otherDone = 0;
    auto first = Actuate::tween(box, 1.0, {{"x", 100}, {"y", 50}});
    first->ease(Linear::easeNone()).onComplete([&] { ++firstDone; });
    Actuate::tween(other, 1.0, {{"x", 100}})->ease(Linear::easeNone()).onComplete([&] { ++otherDone; });
    advanceTo(1500);
    EXPECT_EQ(box->x, 50.0);

    // The new tween starts from the current value; the old one keeps only y.
    Actuate::tween(box, 1.0, {{"x", 0}})->ease(Linear::easeNone()).onComplete([&] { ++secondDone; });
    EXPECT_EQ(first->properties(), std::vector<std::string>{"y"});
    // The second tween runs from 50 at 1500 to 0 at 2500, so it is halfway at 25, while the first
    // reaches its own end on y.
    advanceTo(2000);
    EXPECT_EQ(box->x, 25.0);
    EXPECT_EQ(box->y, 50.0);
    EXPECT_EQ(other->x, 100.0); // another target is untouched by the overwrite
    EXPECT_EQ(firstDone, 1); // still running on y, so it completes
    EXPECT_EQ(otherDone, 1);
    advanceTo(2500);
    EXPECT_EQ(box->x, 0.0);
    EXPECT_EQ(secondDone, 1);

    // A tween that loses all its properties ends without completing.
    int lostDone = 0;
    auto lost = Actuate::tween(box, 1.0, {{"x", 10}});
    lost->onComplete([&] { ++lostDone; });
    Actuate::tween(box, 1.0, {{"x", 20}});
    // Inactive as soon as the second tween takes x, with no update in between.
    EXPECT_FALSE(lost->isActive());
    advanceTo(5000);
    EXPECT_EQ(lostDone, 0);
    EXPECT_EQ(box->x, 20.0);
}

TEST_F(ActuateTest, WithoutOverwriteBothTweensRun)
{
    auto box = std::make_shared<Box>();
    int done = 0;
    Actuate::tween(box, 1.0, {{"x", 100}})->ease(Linear::easeNone()).onComplete([&] { ++done; });
    Actuate::tween(box, 0.5, {{"y", 10}}, false)->onComplete([&] { ++done; });
    // Animates x like the first tween. With overwriting turned off the first one keeps its
    // property, so three tweens stay active and each completes by 3000.
    Actuate::tween(box, 2.0, {{"x", 100}}, false)->onComplete([&] { ++done; });
    EXPECT_EQ(Actuate::activeCount(), 3u);
    advanceTo(3000);
    EXPECT_EQ(done, 3);
}

TEST_F(ActuateTest, CompletionOrderFollowsStartOrderAndCallbacksMayChain)
{
    auto a = std::make_shared<Box>();
    auto b = std::make_shared<Box>();
    std::vector<std::string> order;
    Actuate::tween(a, 0.2, {{"x", 1}})->onComplete([&] {
        order.push_back("a");
        // Chained from the callback: starts at the current time and ends 0.2 s later.
        Actuate::tween(a, 0.2, {{"x", 2}})->onComplete([&] { order.push_back("a2"); });
    });
    Actuate::tween(b, 0.2, {{"x", 1}})->onComplete([&] { order.push_back("b"); });
    // Both tweens end in this one update, so their callbacks must run in the order they were
    // started.
    advanceTo(1200);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    // The chained tween began at 1200, so it hasn't moved x yet; it ends at 1400.
    EXPECT_EQ(a->x, 1.0);
    advanceTo(1300);
    EXPECT_GT(a->x, 1.0);
    advanceTo(1400);
    EXPECT_EQ(a->x, 2.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a2"}));
}

TEST_F(ActuateTest, ADestroyedTargetIsDroppedAndNeverCalled)
{
    auto box = std::make_shared<Box>();
    std::weak_ptr<Box> watch = box;
    bool completed = false;
    auto t = Actuate::tween(box, 1.0, {{"x", 100}});
    t->onComplete([&] { completed = true; });
    advanceTo(1200);
    box.reset(); // the tween does not keep it alive
    // The test held the only owning pointer, so an expired watch shows that the engine owns no
    // share of the target.
    EXPECT_TRUE(watch.expired());
    // The count drops without waiting for another update.
    EXPECT_EQ(Actuate::activeCount(), 0u);
    advanceTo(1500);
    advanceTo(3000);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t->isActive());
}

TEST_F(ActuateTest, DelayedTweenReadsItsStartWhenItBeginsToMove)
{
    auto box = std::make_shared<Box>();
    Actuate::tween(box, 1.0, {{"x", 100}})->ease(Linear::easeNone()).delay(0.5);
    advanceTo(1400);
    EXPECT_EQ(box->x, 0.0);
    box->x = 40; // changed while waiting: the tween starts from here
    advanceTo(1500);
    EXPECT_EQ(box->x, 40.0);
    // The motion runs from 1500 to 2500, so this is halfway: 40 + 60 * 0.5 = 70.
    advanceTo(2000);
    EXPECT_EQ(box->x, 70.0);
    advanceTo(2500);
    EXPECT_EQ(box->x, 100.0);
}

TEST_F(ActuateTest, PropertiesResolveThroughSubclassesAndPlainObjects)
{
    auto fancy = std::make_shared<FancyBox>();
    // The pointer's static type has neither property, so they must be found from the actual type
    // of the object.
    std::shared_ptr<platform::events::EventDispatcher> asBase = fancy;
    Actuate::tween(asBase, 0.0, {{"x", 5}, {"glow", 2}});
    auto counter = std::make_shared<Counter>();
    Actuate::tween(counter, 0.0, {{"value", 9}});
    // The time doesn't move here: a tween of duration 0 reaches its end values on the next update.
    advanceTo(1000);
    EXPECT_EQ(fancy->x, 5.0);
    EXPECT_EQ(fancy->glow, 2.0);
    EXPECT_EQ(counter->value, 9.0);
}

TEST_F(ActuateTest, UnknownPropertiesAndNullTargetsAreReported)
{
    testsupport::LogCapture log;
    auto box = std::make_shared<Box>();
    // The unknown name is dropped with a message and the tween goes on with x.
    auto t = Actuate::tween(box, 1.0, {{"width", 5}, {"x", 3}});
    EXPECT_TRUE(log.contains("no numeric property \"width\""));
    EXPECT_EQ(t->properties(), std::vector<std::string>{"x"});
    // A null target still gives back a tween object, an inactive one, so the result can be used
    // without a null check.
    auto none = Actuate::tween(std::shared_ptr<Box>(), 1.0, {{"x", 3}});
    EXPECT_FALSE(none->isActive());
    EXPECT_TRUE(log.contains("null target"));
}

TEST_F(ActuateTest, StopWithAndWithoutCompleting)
{
    auto box = std::make_shared<Box>();
    int done = 0;
    Actuate::tween(box, 1.0, {{"x", 100}})->onComplete([&] { ++done; });
    Actuate::stop(box);
    advanceTo(3000);
    EXPECT_EQ(box->x, 0.0);
    EXPECT_EQ(done, 0);

    Actuate::tween(box, 1.0, {{"x", 100}, {"y", 7}})->onComplete([&] { ++done; });
    // The empty list names no single property, so x and y both stop. With true they jump to their
    // end values and the callback runs inside this call, without an update.
    Actuate::stop(box, {}, true);
    EXPECT_EQ(box->x, 100.0);
    EXPECT_EQ(box->y, 7.0);
    EXPECT_EQ(done, 1);
}

TEST_F(ActuateTest, EnterFrameBroadcastAdvancesTweensAndTheEngineStopsListeningWhenIdle)
{
    // Compared against a starting count, so listeners registered elsewhere don't disturb the
    // result.
    size_t before = platform::events::EventDispatcher::enterFrameListenerCount();
    auto box = std::make_shared<Box>();
    Actuate::tween(box, 0.5, {{"x", 10}});
    EXPECT_EQ(platform::events::EventDispatcher::enterFrameListenerCount(), before + 1);
    // Set directly instead of through advanceTo, so that only the broadcast can move the tween.
    now = 1250;
    platform::events::EventDispatcher::broadcastEnterFrame();
    EXPECT_GT(box->x, 0.0);
    now = 1500;
    platform::events::EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(box->x, 10.0);
    EXPECT_EQ(platform::events::EventDispatcher::enterFrameListenerCount(), before);
}
