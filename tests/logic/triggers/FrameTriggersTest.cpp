#include "TriggerFixture.h"
#include "logic/triggers/Always.h"
#include "logic/triggers/Once.h"
#include "logic/triggers/Shake.h"

// Always, Once and Shake on the real frame loop: who fires in which frame, what a reset gives back by the
// class's persistence, and a flow that comes back into a Once.

using namespace triggertest;
using logic::triggers::Always;
using logic::triggers::Once;
using logic::triggers::Shake;

namespace {

class FrameTriggers : public TriggerTest {
protected:
    // Class "Ticker" (id 1) with the given nodes; entities 10 and 11.
    void setUpGraph(const std::vector<Value>& nodes, const std::vector<Value>& links,
                    const std::string& persistence = "none")
    {
        cls = makeClass(1, "Ticker");
        cls->set_persistence(persistence);
        addGraph(*cls, nodes, links);
        loadLevel(3, {entityRecord(10, 1, 1, 1), entityRecord(11, 1, 4, 1)});
    }
    std::shared_ptr<core::EntityClass> cls;
};

} // namespace

TEST_F(FrameTriggers, AlwaysSendsOneEveryProcessedFrameForEachEntityButNotWhilePaused)
{
    setUpGraph({node("a", Always::TYPE, 0, 1), recorder("r")}, {link("a", 0, "r", 0)});
    const int first = game::World::frame + 1;
    frames(3);
    EXPECT_EQ(got("r"), (std::vector<Hit>{{10, 0, 1, first},
                                          {11, 0, 1, first},
                                          {10, 0, 1, first + 1},
                                          {11, 0, 1, first + 1},
                                          {10, 0, 1, first + 2},
                                          {11, 0, 1, first + 2}}));
    world->pause();
    frames(5);
    EXPECT_EQ(got("r").size(), 6u);
    world->play();
    frames(1);
    EXPECT_EQ(got("r").size(), 8u);
}

TEST_F(FrameTriggers, OnceFiresOnceForEachEntityAtItsFirstPoll)
{
    setUpGraph({node("o", Once::TYPE, 0, 1), recorder("r")}, {link("o", 0, "r", 0)});
    const int first = game::World::frame + 1;
    frames(5);
    EXPECT_EQ(got("r"), (std::vector<Hit>{{10, 0, 1, first}, {11, 0, 1, first}}));
    // An entity that comes later fires at its own first poll.
    auto late = cls->createEntity(200, 32, false);
    late->set_id(12);
    late->key = "late";
    current()->insert(late);
    frames(3);
    EXPECT_EQ(entitiesOf("r"), (std::vector<int>{10, 11, 12}));
}

TEST_F(FrameTriggers, OnceResetsByPersistence)
{
    struct Case {
        std::string persistence;
        bool resetOnLevelStart;
        std::vector<int> afterReset; // entities firing again after a switch into play
    };
    const std::vector<Case> cases = {
        {"none", false, {10, 11}},
        {"global", false, {}},
        {"local", false, {}},
        {"global", true, {10, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.persistence + (c.resetOnLevelStart ? " reset on level start" : ""));
        setUpGraph({node("o", Once::TYPE, 0, 1, {{"resetOnLevelStart", c.resetOnLevelStart}}), recorder("r")},
                   {link("o", 0, "r", 0)}, c.persistence);
        auto once = nodeOf<Once>(*cls, "o");
        EXPECT_EQ(once->data()["resetOnLevelStart"], c.resetOnLevelStart);
        frames(2);
        ASSERT_EQ(entitiesOf("r"), (std::vector<int>{10, 11}));
        Recorder::hits.clear();
        logic::Node::resetAll(false);
        frames(2);
        EXPECT_EQ(entitiesOf("r"), c.afterReset);
        // A pooled entity handed back resets that entity alone, under the same rule.
        Recorder::hits.clear();
        logic::Node::resetAllForEntity(*entity(11));
        frames(2);
        EXPECT_EQ(entitiesOf("r"), c.afterReset.empty() ? std::vector<int>{} : std::vector<int>{11});
        TearDown();
        SetUp();
    }
}

TEST_F(FrameTriggers, OnceFiresAgainAfterALevelLoadWhenNotPersistent)
{
    setUpGraph({node("o", Once::TYPE, 0, 1), recorder("r")}, {link("o", 0, "r", 0)});
    frames(2);
    Recorder::hits.clear();
    loadLevel(4, {entityRecord(20, 1, 2, 2)});
    frames(2);
    EXPECT_EQ(entitiesOf("r"), (std::vector<int>{20}));
}

TEST_F(FrameTriggers, FlowBackIntoOnceDoesNotFireItAgain)
{
    // The recorder's "out" leads back into an input the stored object gives the Once.
    setUpGraph({node("o", Once::TYPE, 1, 1), recorder("r")}, {link("o", 0, "r", 0), link("r", 0, "o", 0)});
    frames(3);
    EXPECT_EQ(entitiesOf("r"), (std::vector<int>{10, 11}));
}

TEST_F(FrameTriggers, ShakeNeverFiresAndTheRestRunsOn)
{
    setUpGraph(
        {node("s", Shake::TYPE, 0, 1), node("a", Always::TYPE, 0, 1, {}, 0, 100), recorder("r"), recorder("q", 100)},
        {link("s", 0, "r", 0), link("a", 0, "q", 0)});
    auto shake = nodeOf<Shake>(*cls, "s");
    EXPECT_FALSE(shake->get_active());
    shake->trigger(entity(10), 1.0);
    frames(3);
    logic::Node::resetAll(false);
    EXPECT_FALSE(shake->get_active());
    frames(1);
    EXPECT_TRUE(got("r").empty());
    EXPECT_EQ(got("q").size(), 8u);
}
