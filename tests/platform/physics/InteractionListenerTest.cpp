/*
 * These tests drive a physics space step by step and check what its interaction listeners report:
 * which events arrive, how often, in which order and with which body as int1. Listeners are added
 * to a space with an event, an interaction type and two options that pick the bodies; a Recorder
 * behind each handler keeps the calls for later comparison. Reports arrive while the space steps,
 * so a test sets up or changes the scene, steps, and then reads the recorders. Later tests change
 * the space from inside a handler or between steps, and count interacting pairs beside the
 * reports.
 */
#include "platform/physics/InteractionListener.h"

#include "PhysicsTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace physicstest;

namespace {

// The body pointers are raw and do not keep the bodies alive, so a record is good for comparing
// identities even after its body has gone.
struct Record {
    CbEvent event;
    Body* int1;
    Body* int2;
};

struct Recorder {
    std::vector<Record> calls;
    // The returned lambda holds the address of this recorder, so the recorder must stay in place
    // for as long as the space may step and call it.
    InteractionListener::Handler handler()
    {
        return [this](const InteractionCallback& cb) { calls.push_back({cb.event, cb.int1.get(), cb.int2.get()}); };
    }
    int count(CbEvent e) const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise, so an empty recorder gives 0.
        for (const auto& c : calls) n += c.event == e;
        return n;
    }
};

// A body of two circles side by side, resting on a floor made of two boxes: up to four touching shape pairs.
struct TwoByTwo {
    // Gravity points towards larger y, so "down" means growing y in these scenes.
    std::shared_ptr<Space> space = Space::create(Vec2(0, 300));
    std::shared_ptr<CbType> tagBall = CbType::create();
    std::shared_ptr<CbType> tagFloor = CbType::create();
    std::shared_ptr<Body> floor;
    std::shared_ptr<Body> balls;

    // Tags and shapes are in place before each body joins the space, so the first step can already
    // match the pair. The floor is created first, which matters where creation order decides int1.
    TwoByTwo()
    {
        floor = Body::create(BodyType::STATIC, Vec2(0, 100));
        floor->addShape(Polygon::rect(-50, 0, 50, 20));
        floor->addShape(Polygon::rect(0, 0, 50, 20));
        floor->cbTypes().add(tagFloor);
        floor->setSpace(space.get());
        balls = Body::create(BodyType::DYNAMIC, Vec2(0, 90));
        // The circle centres lie at (-20, 90) and (20, 90) with radius 10, so both bottoms sit at
        // y = 100, exactly on the top edge of the floor boxes. No fall is needed before contact.
        balls->addShape(Circle::create(10, Vec2(-20, 0)));
        balls->addShape(Circle::create(10, Vec2(20, 0)));
        balls->cbTypes().add(tagBall);
        balls->setSpace(space.get());
    }
};

} // namespace

TEST(InteractionListener, OneBeginAndOneEndPerBodyPairWhateverTheShapes)
{
    TwoByTwo scene;
    Recorder begin, end, ongoing;
    scene.space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, scene.tagBall,
                                                         scene.tagFloor, begin.handler()));
    scene.space->addListener(InteractionListener::create(CbEvent::END, InteractionType::COLLISION, scene.tagBall,
                                                         scene.tagFloor, end.handler()));
    scene.space->addListener(InteractionListener::create(CbEvent::ONGOING, InteractionType::ANY, scene.tagBall,
                                                         scene.tagFloor, ongoing.handler()));
    steps(*scene.space, 20);
    EXPECT_EQ(begin.count(CbEvent::BEGIN), 1);
    // With the count above this also shows that no other kind of event reached the BEGIN listener.
    // The ASSERT guards the indexing below.
    ASSERT_EQ(begin.calls.size(), 1u);
    EXPECT_EQ(begin.calls[0].int1, scene.balls.get());
    EXPECT_EQ(begin.calls[0].int2, scene.floor.get());
    EXPECT_EQ(end.calls.size(), 0u);
    // Every step of the contact once the pair touches (the body may fall asleep, which ends the reports).
    EXPECT_GE(ongoing.calls.size(), 10u);
    // Twenty steps allow at most twenty reports if the body pair is reported once per step.
    // Reporting each of the two resting circles separately could give up to forty.
    EXPECT_LE(ongoing.calls.size(), 20u);

    // Moving the body 590 units up breaks the contact without a removal. Two steps of gravity move
    // it by about one unit, so it cannot land again before the END check.
    scene.balls->setPosition(Vec2(0, -500));
    steps(*scene.space, 2);
    EXPECT_EQ(end.calls.size(), 1u);
    EXPECT_EQ(begin.calls.size(), 1u);

    // A second landing is a second interaction.
    scene.balls->setPosition(Vec2(0, 90));
    steps(*scene.space, 3);
    EXPECT_EQ(begin.calls.size(), 2u);
}

TEST(InteractionListener, SensorsReportOverlapsButNoCollisions)
{
    auto space = Space::create(Vec2(0, 300));
    auto zone = CbType::create();
    auto thing = CbType::create();
    auto sensor = Body::create(BodyType::STATIC, Vec2(0, 100));
    auto area = Polygon::box(200, 40);
    // A sensor detects overlap but does not push back, so the ball can enter and leave the area.
    area->setSensorEnabled(true);
    sensor->addShape(area);
    sensor->cbTypes().add(zone);
    sensor->setSpace(space.get());
    // The ball starts at y = 0 with radius 5 and the area spans y = 80 to 120. It overlaps from
    // about y = 75 to y = 125, and two seconds of falling take it some 600 units, well past both.
    auto falling = ball(*space, BodyType::DYNAMIC, Vec2(0, 0), 5);
    falling->cbTypes().add(thing);

    Recorder any, sensorOnly, collisionOnly, ends;
    // The three BEGIN listeners differ only in interaction type, so one overlap shows which types
    // a sensor contact counts as: ANY and SENSOR hear it, COLLISION does not.
    space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, thing, zone, any.handler()));
    space->addListener(
        InteractionListener::create(CbEvent::BEGIN, InteractionType::SENSOR, thing, zone, sensorOnly.handler()));
    space->addListener(
        InteractionListener::create(CbEvent::BEGIN, InteractionType::COLLISION, thing, zone, collisionOnly.handler()));
    space->addListener(InteractionListener::create(CbEvent::END, InteractionType::SENSOR, thing, zone, ends.handler()));
    steps(*space, 60);
    EXPECT_EQ(any.calls.size(), 1u);
    EXPECT_EQ(sensorOnly.calls.size(), 1u);
    EXPECT_EQ(collisionOnly.calls.size(), 0u);
    EXPECT_EQ(ends.calls.size(), 1u);
    // It fell straight through.
    EXPECT_GT(falling->position().y, 200);
}

TEST(InteractionListener, PairMatchingBothWaysCallsOnceWithTheFirstCreatedBodyAsInt1)
{
    for (bool leftFirst : {true, false}) {
        SCOPED_TRACE(leftFirst);
        auto space = Space::create();
        auto tag = CbType::create();
        std::shared_ptr<Body> left, right;
        // The ball enters the space inside this lambda, so the order of the calls below is the
        // creation order under test. Position and velocity stay the same in both runs.
        auto make = [&](double x, double vx) {
            auto b = ball(*space, BodyType::DYNAMIC, Vec2(x, 0), 10);
            b->setVelocity(Vec2(vx, 0));
            b->cbTypes().add(tag);
            return b;
        };
        if (leftFirst) {
            left = make(-30, 100);
            right = make(30, -100);
        } else {
            right = make(30, -100);
            left = make(-30, 100);
        }
        Recorder rec;
        // Both options are the same tag and both balls carry it, so either ball could be int1. The
        // match must still give one call, not one for each way round.
        space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, tag, tag, rec.handler()));
        // The surfaces start 40 apart and close at 200 units per second, about 6.7 per step, so
        // they meet after some six steps and fifteen leave room.
        steps(*space, 15);
        ASSERT_EQ(rec.calls.size(), 1u);
        Body* first = leftFirst ? left.get() : right.get();
        EXPECT_EQ(rec.calls[0].int1, first);
        EXPECT_NE(rec.calls[0].int2, first);
    }
}

// Here tagFloor is the first option, so the floor must be int1; the first test passes tagBall
// first and expects the balls there.
TEST(InteractionListener, OptionsDecideWhichBodyIsInt1)
{
    TwoByTwo scene;
    Recorder rec;
    // The floor was created first, but it matches only the first options.
    scene.space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, scene.tagFloor,
                                                         scene.tagBall, rec.handler()));
    steps(*scene.space, 5);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].int1, scene.floor.get());
    EXPECT_EQ(rec.calls[0].int2, scene.balls.get());
}

TEST(InteractionListener, TagsAddedLateMatchFromThenOn)
{
    TwoByTwo scene;
    auto late = CbType::create();
    Recorder rec;
    scene.space->addListener(
        InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, late, scene.tagFloor, rec.handler()));
    steps(*scene.space, 5);
    // The pair is already touching, but no body carries the late tag yet, so this listener has
    // heard nothing.
    EXPECT_TRUE(rec.calls.empty());
    // Tagged while already touching: the interaction starts for this listener now, once.
    scene.balls->cbTypes().add(late);
    steps(*scene.space, 5);
    EXPECT_EQ(rec.calls.size(), 1u);

    // A body tagged while out of contact reports its next contact.
    auto other = ball(*scene.space, BodyType::DYNAMIC, Vec2(200, 0), 5);
    auto floor2 = box(*scene.space, BodyType::STATIC, Vec2(200, 60), 40, 10);
    floor2->cbTypes().add(scene.tagFloor);
    other->cbTypes().add(late);
    steps(*scene.space, 30);
    // The count carries on from the first pair: one report for the balls, one for the newcomer.
    EXPECT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[1].int1, other.get());
}

TEST(InteractionListener, BodyRemovedInsideAHandlerLeavesAfterTheHandlersRan)
{
    TwoByTwo scene;
    Recorder begins, ends;
    int calls = 0;
    auto remover = InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, scene.tagBall, scene.tagFloor,
                                               [&](const InteractionCallback& cb) {
                                                   ++calls;
                                                   // Removal asked for inside a handler is put off, so
                                                   // the listeners that follow still find the body in
                                                   // the space.
                                                   cb.int1->setSpace(nullptr);
                                                   // Still there until the handlers of this step are done.
                                                   EXPECT_EQ(cb.int1->space(), scene.space.get());
                                               });
    scene.space->addListener(remover);
    scene.space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, scene.tagBall,
                                                         scene.tagFloor, begins.handler()));
    scene.space->addListener(
        InteractionListener::create(CbEvent::END, InteractionType::ANY, scene.tagBall, scene.tagFloor, ends.handler()));
    steps(*scene.space, 10);
    EXPECT_EQ(calls, 1);
    // This listener was added after the remover and still hears the BEGIN, because the removal had
    // not yet taken effect.
    EXPECT_EQ(begins.calls.size(), 1u);
    // The put-off removal still ends the pair, so the BEGIN gets its matching END exactly once.
    EXPECT_EQ(ends.calls.size(), 1u);
    EXPECT_EQ(scene.balls->space(), nullptr);
    ASSERT_EQ(scene.space->bodies().size(), 1u);
    EXPECT_EQ(scene.space->interactingPairs(), 0u);
    // The capture starts only here, so the empty check covers what validate() logs and not the
    // steps before it.
    testsupport::LogCapture log;
    scene.space->validate();
    EXPECT_TRUE(log.lines().empty());
}

TEST(InteractionListener, HandlersCanAddBodiesRemoveListenersButNotStep)
{
    TwoByTwo scene;
    testsupport::LogCapture log;
    auto newcomer = Body::create(BodyType::DYNAMIC, Vec2(500, 0));
    newcomer->addShape(Circle::create(4));
    Recorder second;
    auto secondListener = InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, scene.tagBall,
                                                      scene.tagFloor, second.handler());
    std::uint64_t stampInside = 0;
    scene.space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, scene.tagBall,
                                                         scene.tagFloor, [&](const InteractionCallback&) {
                                                             stampInside = scene.space->stamp();
                                                             // The nested step is refused with a log line and
                                                             // does not throw. An exception would leave the
                                                             // handler here, and the two calls below, whose
                                                             // effects are checked later, would not run.
                                                             scene.space->step(DT);
                                                             newcomer->setSpace(scene.space.get());
                                                             scene.space->removeListener(secondListener);
                                                         }));
    // It has the same precedence as the listener above and is added after it, so its turn comes
    // later in the same step. Removing it there must silence it before it hears the event.
    scene.space->addListener(secondListener);
    steps(*scene.space, 3);
    EXPECT_TRUE(log.contains("cannot step a space from inside"));
    // Only the three outer steps count; the refused inner one must not advance the stamp.
    EXPECT_EQ(scene.space->stamp(), 3u);
    EXPECT_GT(stampInside, 0u);
    EXPECT_EQ(newcomer->space(), scene.space.get());
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(secondListener->space(), nullptr);
}

// Equal precedence keeps the order of adding: low (0), high (5) and low2 (0) are called as high,
// low, low2.
TEST(InteractionListener, HigherPrecedenceHearsFirst)
{
    TwoByTwo scene;
    std::vector<std::string> order;
    // The handler outlives this call, so it copies the name pointer and refers only to the order
    // vector, which lives as long as the test.
    auto add = [&](const char* name, int precedence) {
        scene.space->addListener(InteractionListener::create(
            CbEvent::BEGIN, InteractionType::ANY, scene.tagBall, scene.tagFloor,
            [&order, name](const InteractionCallback&) { order.push_back(name); }, precedence));
    };
    add("low", 0);
    add("high", 5);
    add("low2", 0);
    steps(*scene.space, 5);
    EXPECT_EQ(order, (std::vector<std::string>{"high", "low", "low2"}));
}

TEST(InteractionListener, HandlerErrorsAreLoggedAndTheRestStillRun)
{
    TwoByTwo scene;
    testsupport::LogCapture log;
    Recorder rec;
    scene.space->addListener(InteractionListener::create(
        CbEvent::BEGIN, InteractionType::ANY, scene.tagBall, scene.tagFloor,
        [](const InteractionCallback&) { throw platform::runtime::Error("handler broke"); }));
    // Added after the throwing listener with the same precedence, so it runs only if the space
    // catches the error and carries on with the next handler.
    scene.space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, scene.tagBall,
                                                         scene.tagFloor, rec.handler()));
    // The error must not leave step() either, or the test would end here.
    steps(*scene.space, 5);
    EXPECT_TRUE(log.contains("handler broke"));
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST(InteractionListener, HandlerMayDropTheLastReferenceToItsSpace)
{
    auto scene = std::make_unique<TwoByTwo>();
    // Together with the scene's own pointer this makes two references, and the handler drops both
    // while the space is still inside step().
    auto space = scene->space;
    Body* seen = nullptr;
    space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, scene->tagBall,
                                                   scene->tagFloor, [&](const InteractionCallback& cb) {
                                                       seen = cb.int2.get();
                                                       scene.reset();
                                                       space.reset();
                                                   }));
    // The shared pointer becomes null during a step, so the calls go through a raw pointer. The
    // loop tests the shared pointer before each step and so does not touch the space once the
    // handler has let it go; the limit of five ends the loop if the handler is never called.
    Space* raw = space.get();
    for (int i = 0; i < 5 && space; ++i) raw->step(DT);
    // Only the null check is meaningful here, since the body may be gone along with its space.
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(space, nullptr);
}

TEST(InteractionListener, RemovalBetweenStepsEndsThePairAfterTheNextStep)
{
    TwoByTwo scene;
    Recorder ends;
    scene.space->addListener(
        InteractionListener::create(CbEvent::END, InteractionType::ANY, scene.tagBall, scene.tagFloor, ends.handler()));
    steps(*scene.space, 5);
    // Two circles rest on the floor, yet the count is one, because pairs are counted by body and
    // not by shape.
    ASSERT_EQ(scene.space->interactingPairs(), 1u);
    scene.balls->setSpace(nullptr);
    // Never inside the call that removed it.
    EXPECT_TRUE(ends.calls.empty());
    // The pair count drops at once, while the END report waits for the next step.
    EXPECT_EQ(scene.space->interactingPairs(), 0u);
    // The address is kept for comparison only; the test gives up its own reference on the next
    // line.
    auto removed = scene.balls.get();
    scene.balls.reset(); // the end report keeps the body alive
    scene.space->step(DT);
    ASSERT_EQ(ends.calls.size(), 1u);
    EXPECT_EQ(ends.calls[0].int1, removed);
    steps(*scene.space, 3);
    // The waiting report is used up by the first step, so further steps must not repeat it.
    EXPECT_EQ(ends.calls.size(), 1u);
}

TEST(InteractionListener, RemovingABodyEndsItsOwnPairsAndKeepsTheOthers)
{
    // A box on the floor carrying a second box, and a third box on the floor beside them.
    auto space = Space::create(Vec2(0, 300));
    // The floor's top is at y = 90, where the lower and side boxes stand, and the upper box rests
    // on the lower one at y = 70. That gives three pairs: floor and lower, lower and upper, floor
    // and beside.
    auto floor = box(*space, BodyType::STATIC, Vec2(0, 100), 400, 20);
    auto lower = box(*space, BodyType::DYNAMIC, Vec2(0, 80), 20, 20);
    auto upper = box(*space, BodyType::DYNAMIC, Vec2(0, 60), 20, 20);
    auto beside = box(*space, BodyType::DYNAMIC, Vec2(100, 80), 20, 20);
    Recorder ends;
    space->addListener(
        InteractionListener::create(CbEvent::END, InteractionType::ANY, nullptr, nullptr, ends.handler()));
    steps(*space, 60);
    ASSERT_EQ(space->interactingPairs(), 3u);
    ends.calls.clear(); // landing bounces

    lower->setSpace(nullptr);
    EXPECT_EQ(space->interactingPairs(), 1u);
    space->step(DT);
    // Both pairs of the removed box end, each once; the box beside stays on the floor.
    ASSERT_EQ(ends.calls.size(), 2u);
    for (const auto& call : ends.calls) EXPECT_TRUE(call.int1 == lower.get() || call.int2 == lower.get());
    // The two reports must differ in at least one body, which rules out the same pair being
    // reported twice.
    EXPECT_TRUE(ends.calls[0].int1 != ends.calls[1].int1 || ends.calls[0].int2 != ends.calls[1].int2);
    EXPECT_EQ(space->interactingPairs(), 1u);

    // The upper box falls onto the floor: a new pair beside the kept one. The removed box joins another space
    // and brings no pair along.
    steps(*space, 30);
    EXPECT_EQ(space->interactingPairs(), 2u);
    auto other = Space::create(Vec2(0, 300));
    lower->setSpace(other.get());
    other->step(DT);
    EXPECT_EQ(other->interactingPairs(), 0u);
    testsupport::LogCapture log;
    space->validate();
    other->validate();
    EXPECT_TRUE(log.lines().empty());
}

TEST(InteractionListener, OverlapsOfUntaggedSensorsCountOnlyWhileSomeListenerCouldHearThem)
{
    // Two overlapping circles at rest (no gravity), each a sensor or solid, tagged or not, with or without a
    // listener that matches every body on both sides.
    struct Case {
        const char* name;
        bool sensorA, sensorB, tagB, everyBodyListener;
        // The number of interacting pairs expected after one step.
        size_t pairs;
    };
    const Case cases[] = {
        {"two untagged sensors", true, true, false, false, 0},
        {"untagged sensor and untagged solid", true, false, false, false, 0},
        {"untagged sensor and tagged solid", true, false, true, false, 1},
        {"two untagged solids", false, false, false, false, 1},
        {"two untagged sensors, listener for every body", true, true, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto space = Space::create();
        auto tag = CbType::create();
        auto a = ball(*space, BodyType::DYNAMIC, Vec2(0, 0), 10);
        // The centres are 12 apart and the radii add up to 20, so the circles overlap by 8 from
        // the first step.
        auto b = ball(*space, BodyType::DYNAMIC, Vec2(12, 0), 10);
        a->shapes()[0]->setSensorEnabled(c.sensorA);
        b->shapes()[0]->setSensorEnabled(c.sensorB);
        if (c.tagB) b->cbTypes().add(tag);
        Recorder heard;
        // Without the listener for every body there is still one that needs the tag on one side
        // and takes anyone on the other. A tagged body can therefore be heard, and an untagged
        // pair cannot.
        space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY,
                                                       c.everyBodyListener ? nullptr : tag, nullptr, heard.handler()));
        space->step(DT);
        EXPECT_EQ(space->interactingPairs(), c.pairs);
        // This differs from the pair count for the two untagged solids: they are counted because
        // they collide, but no listener matches them.
        EXPECT_EQ(heard.calls.size(), c.tagB || c.everyBodyListener ? 1u : 0u);
        steps(*space, 2);
        if (!c.sensorA && !c.sensorB) {
            EXPECT_GT(b->position().x - a->position().x, 12.0); // pushed apart
        }
    }
}

TEST(InteractionListener, UntaggedSensorsLeftOutBeginOnceTheyCanBeHeardEvenAsleep)
{
    for (bool byTag : {true, false}) {
        SCOPED_TRACE(byTag ? "one body tagged" : "a listener for every body added");
        auto space = Space::create();
        auto tag = CbType::create();
        auto a = ball(*space, BodyType::DYNAMIC, Vec2(0, 0), 10);
        auto b = ball(*space, BodyType::DYNAMIC, Vec2(12, 0), 10);
        a->shapes()[0]->setSensorEnabled(true);
        b->shapes()[0]->setSensorEnabled(true);
        Recorder heard;
        space->addListener(
            InteractionListener::create(CbEvent::BEGIN, InteractionType::SENSOR, tag, nullptr, heard.handler()));
        // With no gravity and no push between sensors the bodies stay at rest, long enough here
        // for both to fall asleep.
        steps(*space, 40);
        ASSERT_TRUE(a->isSleeping() && b->isSleeping());
        // The listener needs the tag and neither body has it, so the overlap is left out so far.
        EXPECT_EQ(space->interactingPairs(), 0u);
        if (byTag)
            b->cbTypes().add(tag);
        else
            space->addListener(InteractionListener::create(CbEvent::BEGIN, InteractionType::SENSOR, nullptr, nullptr,
                                                           heard.handler()));
        // One step must find the overlap although neither body has moved since falling asleep.
        space->step(DT);
        EXPECT_EQ(space->interactingPairs(), 1u);
        // In the second run both listeners share this recorder, but the first still lacks a tagged
        // body, so one call is right there too.
        EXPECT_EQ(heard.calls.size(), 1u);
        // Untagged again: the pair nobody can hear is left out once more, and nothing ends for the listener.
        if (byTag) {
            b->cbTypes().remove(tag);
            steps(*space, 2);
            EXPECT_EQ(space->interactingPairs(), 0u);
            EXPECT_EQ(heard.calls.size(), 1u);
        }
    }
}
