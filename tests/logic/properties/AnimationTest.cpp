// The Animation node on the fixture's animated class ("walk" of five frames, "wave" of three): a start every
// frame starts once, "done" once at the end with the start value and never while looping, priority keeping a
// running animation, "go to" clamped to the first and last frame, the older playAll setting upgraded, a stop
// meant for another animation, and a completion whose entity was released.

#include "assets/Animation.h"

#include "ActionFixture.h"
#include "assets/Image.h"
#include "logic/properties/Animation.h"

namespace actiontest {
namespace {

// Entity 110 of class 19 is the one being animated. Input 0 starts an animation, input 1 stops it
// and input 2 goes to a frame.
class AnimationTest : public ActionGame {
protected:
    void SetUp() override
    {
        ActionGame::SetUp();
        // Three of the nodes play "walk" and differ only in their settings. "play" hears the
        // starts of walk, urgent and wave, and "done" hears the ends of walk, loop and wave. The
        // loop node's start and the urgent node's end are not recorded.
        build(
            19,
            Value::array(
                {node("logic.properties.Animation", "walk", 3, 2, Value{{"animationName", "walk"}}),
                 node("logic.properties.Animation", "loop", 3, 2, Value{{"animationName", "walk"}, {"loop", true}}),
                 node("logic.properties.Animation", "urgent", 3, 2, Value{{"animationName", "walk"}, {"priority", 2}}),
                 node("logic.properties.Animation", "wave", 3, 2, Value{{"animationName", "wave"}, {"priority", 1}}),
                 recorder("play"), recorder("done")}),
            Value::array({link("walk", 0, "play"), link("walk", 1, "done"), link("loop", 1, "done"),
                          link("urgent", 0, "play"), link("wave", 0, "play"), link("wave", 1, "done")}));
    }
    std::shared_ptr<assets::Image> image() { return entity(110)->get_image(); }
    // "none" means that no animation is selected and the still image is showing.
    std::string currentName()
    {
        auto a = image()->get_currentAnimation();
        return a ? a->get_name() : std::string("none");
    }
};

TEST_F(AnimationTest, StartEveryFrameStartsOnceAndDoneFiresOnceWithTheStartValue)
{
    // The twelve signals carry 40 to 51, one per frame. 40 starts the walk and 41 to 45 arrive
    // while it runs, so they are ignored. 46 finds it ended and starts the second run, which ends
    // within the loop.
    for (int i = 0; i < 12; ++i) {
        signal(19, "walk", 110, 40 + i, 0);
        frames(1);
    }
    EXPECT_EQ(valuesOf("play"), (std::vector<int>{40, 46})) << "again only after the animation ended";
    EXPECT_EQ(valuesOf("done"), (std::vector<int>{40, 46})) << "the value of the start that began each run";
}

TEST_F(AnimationTest, LoopingNeverEndsAndOnlyStopSendsDone)
{
    signal(19, "loop", 110, 3, 0);
    // Twenty frames are four times the length of the five-frame walk, so an end that was reported
    // by mistake would have shown by now.
    frames(20);
    EXPECT_TRUE(valuesOf("done").empty());
    EXPECT_EQ(currentName(), "walk");
    EXPECT_TRUE(image()->get_currentAnimation()->get_running());
    signal(19, "loop", 110, 9, 1);
    // This "done" carries the 9 of the stop signal, not the 3 that started the loop.
    EXPECT_EQ(valuesOf("done"), std::vector<int>{9});
    EXPECT_EQ(currentName(), "none") << "back to the still image";
}

TEST_F(AnimationTest, LastFrameStickyKeepsTheLastFrameShown)
{
    // This adds to the graph from SetUp, whose "walk" node is used first for comparison. Eight
    // frames are enough for either animation to finish.
    build(19, Value::array({node("logic.properties.Animation", "sticky", 3, 2,
                                 Value{{"animationName", "wave"}, {"lastFrameSticky", true}})}));
    signal(19, "walk", 110, 1, 0);
    frames(8);
    EXPECT_EQ(currentName(), "none") << "without lastFrameSticky the still image returns";
    signal(19, "sticky", 110, 1, 0);
    frames(8);
    ASSERT_EQ(currentName(), "wave");
    EXPECT_FALSE(image()->get_currentAnimation()->get_running());
    // Frame indexes count from zero, so the last of three is 2.
    EXPECT_EQ(image()->get_currentAnimation()->get_currentFrame(), 2) << "the last of three frames";
}

TEST_F(AnimationTest, HigherPriorityKeepsPlayingAndTheLowerStartIsStillSentOn)
{
    signal(19, "urgent", 110, 1, 0);
    frames(1);
    // The wave node's priority 1 loses against the running 2, so the picture does not change, but
    // its start signal is passed on. A repeated start of the animation that is already running is
    // not.
    signal(19, "wave", 110, 2, 0);
    EXPECT_EQ(currentName(), "walk");
    EXPECT_TRUE(image()->get_currentAnimation()->get_running());
    EXPECT_EQ(valuesOf("play"), (std::vector<int>{1, 2}));
}

TEST_F(AnimationTest, StopOfAnotherAnimationSendsNothing)
{
    signal(19, "walk", 110, 1, 0);
    // The wave node may stop only its own animation. The walk goes on, and no "done" is sent for a
    // stop that had no effect.
    signal(19, "wave", 110, 5, 1);
    EXPECT_EQ(currentName(), "walk");
    EXPECT_TRUE(valuesOf("done").empty());
}

TEST_F(AnimationTest, GoToClampsToTheFirstAndLastFrame)
{
    // The signal counts frames from 1 and the animation from 0, so 3 shows index 2. Values below 1
    // end at index 0, and 99 ends at 4, the last of the five frames.
    struct Row {
        int frame;
        int index;
    } rows[] = {{0, 0}, {1, 0}, {3, 2}, {5, 4}, {99, 4}, {-7, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frame);
        received().clear();
        signal(19, "walk", 110, r.frame, 2);
        ASSERT_EQ(currentName(), "walk");
        EXPECT_EQ(image()->get_currentAnimation()->get_currentFrame(), r.index);
        // "go to" holds the frame it selects; the animation does not run on from there.
        EXPECT_FALSE(image()->get_currentAnimation()->get_running());
        EXPECT_TRUE(received().empty()) << "go to sends nothing";
    }
}

TEST_F(AnimationTest, ConstructionPicksTheFirstAnimationAndUpgradesPlayAll)
{
    // The three records cover a missing name, an old playAll without a priority and a playAll that
    // already has one.
    build(19, Value::array({node("logic.properties.Animation", "unnamed", 3, 2),
                            node("logic.properties.Animation", "old", 3, 2,
                                 Value{{"animationName", "wave"}, {"playAll", true}, {"priority", 0}}),
                            node("logic.properties.Animation", "newer", 3, 2,
                                 Value{{"animationName", "wave"}, {"playAll", true}, {"priority", 3}})}));
    auto* unnamed = static_cast<logic::properties::Animation*>(nodeById(19, "unnamed"));
    auto* old = static_cast<logic::properties::Animation*>(nodeById(19, "old"));
    auto* newer = static_cast<logic::properties::Animation*>(nodeById(19, "newer"));
    EXPECT_EQ(unnamed->animationName, "walk") << "the first name in the image's list";
    EXPECT_EQ(unnamed->get_status(), "walk");
    // playAll lifts the priority from 0 to 1, while a priority of 3 is already higher and is kept.
    EXPECT_EQ(old->priority, 1);
    EXPECT_EQ(newer->priority, 3);
    unnamed->validate();
    EXPECT_FALSE(unnamed->errorMessage.has_value());
}

TEST_F(AnimationTest, NoImageOrNoAnimationLogsAndChangesNothing)
{
    // The image of class 11 has no animations to pick from, so the node stays without a name and
    // its start signal goes no further.
    build(11, Value::array({node("logic.properties.Animation", "none", 3, 2), recorder("play")}),
          Value::array({link("none", 0, "play")}));
    auto* n = nodeById(11, "none");
    n->validate();
    EXPECT_EQ(n->errorMessage, "No animations available, first create one in the sprite editor.");
    testsupport::LogCapture log;
    signal(11, "none", 101, 1, 0);
    EXPECT_TRUE(log.contains("WARNING! cannot animate - no animation selected"));
    EXPECT_EQ(n->errorMessage, "No animation selected");
    EXPECT_TRUE(received().empty());

    // A name that the image does not know is a different case from no name: selecting "fly" fails
    // and is logged, but the start is still sent on.
    build(19,
          Value::array({node("logic.properties.Animation", "ghost", 3, 2, Value{{"animationName", "fly"}}),
                        recorder("ghost play")}),
          Value::array({link("ghost", 0, "ghost play")}));
    signal(19, "ghost", 110, 4, 0);
    EXPECT_TRUE(log.contains("ERROR: unable to select animation: 'fly'"));
    EXPECT_EQ(valuesOf("ghost play"), std::vector<int>{4}) << "start still passes the signal on";
    signal(19, "ghost", 110, 4, 2);
    EXPECT_TRUE(log.contains("ERROR: unable to select animation :("));
}

TEST_F(AnimationTest, CompletionOfAReleasedEntitySendsNothing)
{
    auto* walk = static_cast<logic::properties::Animation*>(nodeById(19, "walk"));
    auto spare = cls(19)->createEntity(0, 0, false);
    // signal() finds entities by their id in the level, so this one is handed to the node
    // directly.
    walk->evaluate(spare, 8, 0);
    ASSERT_TRUE(walk->callback);
    // The completion is copied so that it can be called later, as the animation would do, once the
    // entity is gone.
    auto completion = walk->callback;
    spare.reset();
    testsupport::LogCapture log;
    completion();
    // The completion must not keep the entity alive. If it did, the entity would still be there
    // and its start value 8 would arrive at "done".
    EXPECT_TRUE(valuesOf("done").empty());
    EXPECT_TRUE(log.contains("released entity"));
}

} // namespace
} // namespace actiontest
