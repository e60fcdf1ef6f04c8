#include "logic/triggers/Timer.h"

#include "TriggerFixture.h"
#include "logic/triggers/Always.h"

// The Timer on the real frame loop: one clock per entity, auto and manual start, counts, delays, the three
// inputs and the rewinds. An Always polled before the Timer records the time of every processed frame, and the
// expected fires are the first frames at which the delay has passed on that clock.

using namespace triggertest;
using logic::triggers::Timer;
using logic::triggers::TimerState;

namespace {

class TimerTest : public TriggerTest {
protected:
    // A class "Clocked" (id 1) with a Timer "t" linked to recorder "r" and the clock "k" -> "clock";
    // entities 10 and 11.
    std::shared_ptr<Timer> setUpTimer(Value keys, bool linkStart = false)
    {
        cls = makeClass(1, "Clocked");
        std::vector<Value> nodes = {node("k", logic::triggers::Always::TYPE, 0, 1, {}, 0, 200),
                                    node("t", Timer::TYPE, 3, 1, keys, 100, 0), recorder("r"), recorder("clock", 200)};
        std::vector<Value> links = {link("t", 0, "r", 0), link("k", 0, "clock", 0)};
        if (linkStart) {
            nodes.push_back(node("s", "logic.triggers.Once", 0, 1, {}, 0, 0));
            links.push_back(link("s", 0, "t", 0));
        }
        addGraph(*cls, nodes, links);
        loadLevel(3, {entityRecord(10, 1, 1, 1), entityRecord(11, 1, 4, 1)});
        return nodeOf<Timer>(*cls, "t");
    }
    int msOf(int frame)
    {
        for (const auto& h : got("clock"))
            if (h.frame == frame) return h.ms;
        ADD_FAILURE() << "no processed frame " << frame;
        return 0;
    }
    // The frames at which a timer started (its start time taken) at `startFrame` fires `count` times (0:
    // as often as the recorded frames allow) with `delayMS`, by the recorded clock.
    std::vector<int> expectedFires(int startFrame, int delayMS, int count)
    {
        std::vector<int> out;
        int start = msOf(startFrame);
        int previous = startFrame - 1;
        for (const auto& h : got("clock")) {
            if (h.entityId != 10 || h.frame <= previous) continue;
            if (h.ms - start < delayMS) continue;
            out.push_back(h.frame);
            previous = h.frame;
            start = h.ms;
            if (count > 0 && static_cast<int>(out.size()) >= count) break;
        }
        return out;
    }
    std::vector<int> firesOf(int id)
    {
        std::vector<int> out;
        for (const auto& h : got("r"))
            if (h.entityId == id) out.push_back(h.frame);
        return out;
    }
    std::shared_ptr<core::EntityClass> cls;
};

} // namespace

TEST_F(TimerTest, RunsByCountAndDelayForEachEntity)
{
    struct Case {
        int delay, count, framesRun;
        size_t fires;
    };
    const std::vector<Case> cases = {
        {1, 1, 30, 1}, // one fire, then complete
        {1, 3, 40, 3}, // three, then complete
        {0, 1, 10, 1}, // delay 0: the first tick fires
        {0, 0, 4, 4}, // delay 0 forever: every tick
        {2, 2, 40, 2}, // 200 ms
        {1, 0, 40, 0}, // forever: as often as 100 ms pass (counted by the clock)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " count " + std::to_string(c.count));
        auto timer = setUpTimer({{"delay", c.delay}, {"count", c.count}});
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->get_active());
        EXPECT_EQ(timer->get_status(), "auto start");
        const int first = game::World::frame + 1;
        frames(c.framesRun);
        auto expected = expectedFires(first, c.delay * 100, c.count);
        if (c.fires > 0) {
            EXPECT_EQ(expected.size(), c.fires);
        } else {
            EXPECT_GE(expected.size(), 8u);
        }
        EXPECT_EQ(firesOf(10), expected);
        EXPECT_EQ(firesOf(11), expected);
        for (const auto& h : got("r")) EXPECT_EQ(h.value, 1);
        TearDown();
        SetUp();
    }
}

TEST_F(TimerTest, CompletedTimerStaysQuietUntilStartedAgain)
{
    auto timer = setUpTimer({{"delay", 1}, {"count", 1}});
    auto e10 = entity(10);
    frames(30);
    ASSERT_EQ(got("r").size(), 2u);
    EXPECT_EQ(timer->recordFor(e10)->state, TimerState::Complete);
    // "start" on a complete timer begins a new run of count fires, timed from the next tick.
    Recorder::hits["r"].clear();
    timer->evaluate(e10, 0, 0);
    const int next = game::World::frame + 1;
    frames(20);
    EXPECT_EQ(firesOf(10), expectedFires(next, 100, 1));
    EXPECT_TRUE(firesOf(11).empty()) << "the other entity's timer stays complete";
}

TEST_F(TimerTest, LinkedStartWaitsForItsSignal)
{
    // The Once at x 0 is polled before the Timer at x 100: its signal starts the Timer, and the Timer's own
    // tick later in the same frame takes the start time.
    auto timer = setUpTimer({{"delay", 1}, {"count", 1}}, true);
    EXPECT_EQ(timer->get_status(), "manual start");
    const int first = game::World::frame + 1;
    frames(20);
    EXPECT_EQ(firesOf(10), expectedFires(first, 100, 1));
    EXPECT_EQ(firesOf(11), expectedFires(first, 100, 1));
    // Unlinking "start" switches the node to auto start.
    auto& startLinks = timer->inputs[0]->links;
    ASSERT_EQ(startLinks.size(), 1u);
    startLinks.front()->cleanup();
    timer->onLinkChanged();
    EXPECT_EQ(timer->get_status(), "auto start");
}

TEST_F(TimerTest, LinkedStartWithoutSignalNeverFires)
{
    cls = makeClass(1, "Clocked");
    // "start" is linked from a recorder that never receives anything.
    addGraph(*cls, {node("t", Timer::TYPE, 3, 1, {{"delay", 0}, {"count", 0}}, 100, 0), recorder("r"), recorder("q")},
             {link("t", 0, "r", 0), link("q", 0, "t", 0)});
    loadLevel(3, {entityRecord(10, 1, 1, 1)});
    auto timer = nodeOf<Timer>(*cls, "t");
    EXPECT_FALSE(timer->get_active());
    EXPECT_EQ(timer->get_status(), "manual start");
    frames(10);
    EXPECT_TRUE(got("r").empty());
    EXPECT_EQ(timer->recordFor(entity(10)), nullptr);
}

TEST_F(TimerTest, StartOnARunningTimerKeepsItsInterval)
{
    setUpTimer({{"delay", 1}, {"count", 0}});
    auto timer = nodeOf<Timer>(*cls, "t");
    const int first = game::World::frame + 1;
    frames(3);
    timer->evaluate(entity(10), -4, 0); // any value acts; a running timer is not restarted
    frames(17);
    EXPECT_EQ(firesOf(10), expectedFires(first, 100, 0));
    EXPECT_EQ(firesOf(10), firesOf(11));
}

TEST_F(TimerTest, DelayInputChangesOneEntityUntilTheNextRewind)
{
    auto timer = setUpTimer({{"delay", 1}, {"count", 0}});
    auto e10 = entity(10);
    frames(1);
    const int first = game::World::frame;
    timer->evaluate(e10, 3, 2); // 300 ms for entity 10 only
    EXPECT_EQ(timer->recordFor(e10)->delayMS, 300);
    EXPECT_EQ(timer->recordFor(entity(11))->delayMS, 100);
    frames(30);
    EXPECT_EQ(firesOf(10), expectedFires(first, 300, 0));
    EXPECT_EQ(firesOf(11), expectedFires(first, 100, 0));
    // A change of the node's delay puts every entity back to it.
    timer->set_delay(2);
    EXPECT_EQ(timer->recordFor(e10)->delayMS, 200);
    EXPECT_EQ(timer->recordFor(e10)->state, TimerState::Waiting);
    // A value of 0 or less fires at every tick.
    timer->evaluate(e10, -1, 2);
    Recorder::hits["r"].clear();
    frames(3);
    EXPECT_EQ(firesOf(10).size(), 3u);
}

TEST_F(TimerTest, RewindsKeepTheOldStartTimeButTheResetInputWaitsAFullDelay)
{
    auto timer = setUpTimer({{"delay", 1}, {"count", 1}});
    auto e10 = entity(10), e11 = entity(11);
    frames(30); // both complete long ago
    ASSERT_EQ(got("r").size(), 2u);
    Recorder::hits["r"].clear();
    // The "reset" input on entity 11: a full delay from its next tick.
    timer->evaluate(e11, 0, 1);
    EXPECT_EQ(timer->recordFor(e11)->startTimeMS, 0);
    // A rewind of the entity (a pooled particle handed back): entity 10 keeps its old start time and fires at
    // its first tick.
    timer->resetEntity(*e10);
    EXPECT_EQ(timer->recordFor(e10)->state, TimerState::Waiting);
    EXPECT_NE(timer->recordFor(e10)->startTimeMS, 0);
    const int next = game::World::frame + 1;
    frames(10);
    EXPECT_EQ(firesOf(10), (std::vector<int>{next}));
    EXPECT_EQ(firesOf(11), expectedFires(next, 100, 1));
}

TEST_F(TimerTest, PausedGameHoldsTheTimerAndFiresOnceAfter)
{
    setUpTimer({{"delay", 1}, {"count", 0}});
    frames(1);
    world->pause();
    frames(20);
    EXPECT_TRUE(got("r").empty());
    world->play();
    const int next = game::World::frame + 1;
    frames(6);
    // The delay ran out during the pause: one fire at the first tick, none made up.
    ASSERT_FALSE(firesOf(10).empty());
    EXPECT_EQ(firesOf(10).front(), next);
    auto after = expectedFires(next, 100, 0);
    std::vector<int> expected = {next};
    for (int f : after)
        if (f > next) expected.push_back(f);
    EXPECT_EQ(firesOf(10), expected);
}

TEST_F(TimerTest, SettingsTravelThroughTheBehaviourJson)
{
    testsupport::LogCapture log;
    cls = makeClass(1, "Clocked");
    addGraph(*cls,
             {node("a", Timer::TYPE, 3, 1, {{"delay", 15}, {"count", 4}}),
              node("b", Timer::TYPE, 3, 1, {{"delay", 2.9}}),
              node("c", Timer::TYPE, 3, 1, {{"delay", Value::object()}, {"count", 2}}),
              node("d", Timer::TYPE, 3, 1, {{"delay", nullptr}, {"count", "x"}})},
             {});
    auto a = nodeOf<Timer>(*cls, "a");
    EXPECT_EQ(a->get_delay(), 15);
    EXPECT_EQ(a->data()["delay"], 15);
    EXPECT_EQ(a->data()["count"], 4);
    auto b = nodeOf<Timer>(*cls, "b");
    EXPECT_EQ(b->get_delay(), 2) << "a fraction is truncated";
    EXPECT_EQ(b->get_count(), 0) << "a missing count repeats forever";
    // A delay of the wrong kind is logged once and keeps the default; the count is read.
    auto c = nodeOf<Timer>(*cls, "c");
    EXPECT_EQ(c->get_delay(), 10);
    EXPECT_EQ(c->get_count(), 2);
    auto d = nodeOf<Timer>(*cls, "d");
    EXPECT_EQ(d->get_delay(), 0) << "null reads as 0";
    EXPECT_EQ(d->get_count(), 1) << "a count of the wrong kind keeps the default";
    EXPECT_EQ(log.count("unable to deserialize property:delay"), 1u);
    EXPECT_EQ(log.count("unable to deserialize property:count"), 1u);
}
