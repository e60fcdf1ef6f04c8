#include "logic/triggers/Proximity.h"

#include "TriggerFixture.h"
#include "events/DespawnEvent.h"
#include "events/SpawnEvent.h"
#include "logic/NodeStates.h"

// The Proximity trigger over real entities and bodies: distances with half a cell taken off, the three modes
// with ties and the running entity among its own targets, once and the frame delay, targets spawned and
// removed at run time, a target without a body, and a deleted node that listens to nothing.

using namespace triggertest;
using logic::triggers::Proximity;

namespace {

class ProximityTest : public TriggerTest {
protected:
    // Class "Seeker" (id 1) runs Proximity "p" (x -> recorder input 0, y -> input 1); class "Goal" (id 2) is
    // the target class unless `keys` says otherwise.
    std::shared_ptr<Proximity> setUpSeeker(Value keys)
    {
        seeker = makeClass(1, "Seeker");
        goal = makeClass(2, "Goal", 0xFFCC3333);
        Value all = {{"targetClassId", 2}, {"threshold", 32}, {"once", false}, {"delay", 0}, {"firstObject", true}};
        for (auto it = keys.begin(); it != keys.end(); ++it) all[it.key()] = it.value();
        addGraph(*seeker, {node("p", Proximity::TYPE, 0, 2, all), recorder("r")},
                 {link("p", 0, "r", 0), link("p", 1, "r", 1)});
        return nodeOf<Proximity>(*seeker, "p");
    }
    // The (x, y) pairs the recorder got for entity `id`, in order.
    std::vector<std::pair<int, int>> reports(int id)
    {
        std::vector<std::pair<int, int>> out;
        const auto& hits = got("r");
        for (size_t i = 0; i + 1 < hits.size(); i += 2)
            if (hits[i].entityId == id) out.emplace_back(hits[i].value, hits[i + 1].value);
        return out;
    }
    // Where a target's body is, truncated as the node sends it.
    std::pair<int, int> bodyAt(int id)
    {
        auto e = entity(id);
        auto p = e->physics->get_pos();
        return {int(p.x), int(p.y)};
    }
    std::shared_ptr<core::EntityClass> seeker, goal;
};

} // namespace

TEST_F(ProximityTest, DistanceCountsFromHalfACellInsideTheThreshold)
{
    // Origins are cell corners plus half the 32-pixel image: a target 47 px away is 31 px "near".
    struct Case {
        double dx, dy;
        bool near;
    };
    const Case cases[] = {{47, 0, true},  {48, 0, false}, {0, 47, true},
                          {0, 48, false}, {33, 33, true}, {34, 34, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        setUpSeeker({});
        loadLevel(3, {entityRecord(10, 1, 2, 2), entityRecord(20, 2, 2 + c.dx / 32, 2 + c.dy / 32)});
        frames(2);
        auto expected = c.near ? std::vector<std::pair<int, int>>(2, bodyAt(20)) : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(reports(10), expected);
        TearDown();
        SetUp();
    }
}

TEST_F(ProximityTest, ModesChooseAmongTargetsInRange)
{
    // Targets 30 (far), 21 (24 px) and 22 (24 px on the other side: a tie) and 23 (10 px), in map order.
    struct Case {
        Value keys;
        std::vector<int> reported; // target ids, per poll of frame 1
    };
    const std::vector<Case> cases = {
        {{{"firstObject", true}}, {21}},
        {{{"firstObject", false}, {"nearestOnly", true}}, {23}},
        {{{"firstObject", false}, {"allObjects", true}}, {21, 22, 23}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Json::stringify(c.keys));
        setUpSeeker(c.keys);
        loadLevel(3, {entityRecord(10, 1, 4, 4), entityRecord(30, 2, 9, 4), entityRecord(21, 2, 4.75, 4),
                      entityRecord(22, 2, 3.25, 4), entityRecord(23, 2, 4 + 10.0 / 32, 4)});
        frames(1);
        std::vector<std::pair<int, int>> expected;
        for (int id : c.reported) expected.push_back(bodyAt(id));
        EXPECT_EQ(reports(10), expected);
        TearDown();
        SetUp();
    }
}

TEST_F(ProximityTest, NearestModeKeepsTheEarlierOfTwoEqualTargets)
{
    setUpSeeker({{"firstObject", false}, {"nearestOnly", true}});
    loadLevel(3, {entityRecord(10, 1, 4, 4), entityRecord(21, 2, 4.75, 4), entityRecord(22, 2, 3.25, 4)});
    frames(1);
    EXPECT_EQ(reports(10), (std::vector<std::pair<int, int>>{bodyAt(21)}));
}

TEST_F(ProximityTest, RunningEntityAmongItsOwnTargets)
{
    // The Seeker looks for its own class: entity 10 comes first in the level's map, 11 lies 20 px away.
    for (const std::string mode : {"firstObject", "nearestOnly", "allObjects"}) {
        SCOPED_TRACE(mode);
        Value keys = {{"targetClassId", 1}, {"firstObject", false}};
        keys[mode] = true;
        setUpSeeker(keys);
        loadLevel(3, {entityRecord(10, 1, 4, 4), entityRecord(11, 1, 4 + 20.0 / 32, 4)});
        const int frame = game::World::frame + 1;
        frames(1);
        auto self10 = bodyAt(10), other11 = bodyAt(11);
        if (mode == "allObjects") {
            // Itself skipped silently, the other reported.
            EXPECT_EQ(reports(10), (std::vector<std::pair<int, int>>{other11}));
            EXPECT_EQ(reports(11), (std::vector<std::pair<int, int>>{self10}));
        } else if (mode == "nearestOnly") {
            // Itself always nearest: nothing reported.
            EXPECT_TRUE(reports(10).empty());
            EXPECT_TRUE(reports(11).empty());
        } else {
            // Entity 10 is first in the list: it blocks 11 for itself, and 11 reports 10.
            EXPECT_TRUE(reports(10).empty());
            EXPECT_EQ(reports(11), (std::vector<std::pair<int, int>>{self10}));
        }
        // Each self-choice still stamps the frame.
        EXPECT_EQ(entity(10)->get_nodeStates().lastProximityFrame, frame);
        TearDown();
        SetUp();
    }
}

TEST_F(ProximityTest, OnceAndTheFrameDelay)
{
    auto p = setUpSeeker({{"once", true}});
    loadLevel(3, {entityRecord(10, 1, 4, 4), entityRecord(20, 2, 5, 4)});
    frames(5);
    EXPECT_EQ(reports(10).size(), 1u) << "once: one report";
    Recorder::hits.clear();
    loadLevel(4, {entityRecord(10, 1, 4, 4), entityRecord(20, 2, 5, 4)});
    frames(3);
    EXPECT_EQ(reports(10).size(), 1u) << "again after a level load";
    TearDown();
    SetUp();

    // Not once, delay 30 frames, and a second Proximity in the same graph held back by the same stamp.
    seeker = makeClass(1, "Seeker");
    goal = makeClass(2, "Goal");
    Value keys = {{"targetClassId", 2}, {"threshold", 32}, {"once", false}, {"delay", 30}, {"firstObject", true}};
    // A game long under way: a new entity's stamp (0) lies far back.
    game::World::frame = 1000;
    addGraph(*seeker,
             {node("p", Proximity::TYPE, 0, 2, keys), node("q", Proximity::TYPE, 0, 2, keys, 0, 100), recorder("r"),
              recorder("rq", 100)},
             {link("p", 0, "r", 0), link("p", 1, "r", 1), link("q", 0, "rq", 0)});
    loadLevel(3, {entityRecord(10, 1, 4, 4), entityRecord(20, 2, 5, 4)});
    const int first = game::World::frame + 1;
    frames(65);
    std::vector<int> at;
    for (const auto& h : got("r"))
        if (h.input == 0) at.push_back(h.frame - first);
    EXPECT_EQ(at, (std::vector<int>{0, 30, 60}));
    EXPECT_TRUE(got("rq").empty()) << "the first node's stamp holds the second back";
}

TEST_F(ProximityTest, SpawnedAndRemovedTargetsJoinAndLeaveTheList)
{
    auto p = setUpSeeker({{"firstObject", false}, {"allObjects", true}});
    loadLevel(3, {entityRecord(10, 1, 4, 4)});
    frames(1);
    EXPECT_TRUE(got("r").empty());
    // A target made at run time, as a spawning node does it: inserted, then announced on its class.
    auto spawned = goal->createEntity(4 * 32 + 20, 4 * 32, false);
    spawned->set_id(40);
    spawned->key = "spawned";
    current()->insert(spawned);
    events::SpawnEvent news(spawned);
    goal->dispatchEvent(news);
    frames(1);
    EXPECT_EQ(reports(10), (std::vector<std::pair<int, int>>{bodyAt(40)}));
    // A removal for an entity not in the list changes nothing; the spawned one's takes it out.
    auto stranger = goal->createEntity(0, 0, false);
    events::DespawnEvent notListed(stranger);
    goal->dispatchEvent(notListed);
    EXPECT_EQ(p->targetEntityList.size(), 1u);
    events::DespawnEvent gone(spawned);
    goal->dispatchEvent(gone);
    EXPECT_TRUE(p->targetEntityList.empty());
    Recorder::hits.clear();
    frames(1);
    EXPECT_TRUE(got("r").empty());
}

TEST_F(ProximityTest, TargetSpawnedBeforeTheFirstPollIsListedTwice)
{
    auto p = setUpSeeker({{"firstObject", false}, {"allObjects", true}});
    loadLevel(3, {entityRecord(10, 1, 4, 4)});
    auto spawned = goal->createEntity(4 * 32 + 20, 4 * 32, false);
    spawned->set_id(40);
    spawned->key = "spawned";
    current()->insert(spawned);
    events::SpawnEvent news(spawned);
    goal->dispatchEvent(news);
    frames(1);
    EXPECT_EQ(reports(10), (std::vector<std::pair<int, int>>{bodyAt(40), bodyAt(40)}));
}

TEST_F(ProximityTest, TargetWithoutABodyIsLoggedAndNotReported)
{
    testsupport::LogCapture log;
    setUpSeeker({});
    loadLevel(3, {entityRecord(10, 1, 4, 4), entityRecord(20, 2, 5, 4)});
    entity(20)->physics = nullptr;
    const int frame = game::World::frame + 1;
    frames(1);
    EXPECT_TRUE(got("r").empty());
    EXPECT_TRUE(log.contains("Proximity target has no physics!"));
    EXPECT_EQ(entity(10)->get_nodeStates().lastProximityFrame, frame);
}

TEST_F(ProximityTest, StoredSettingsAndStatus)
{
    testsupport::LogCapture log;
    seeker = makeClass(1, "Seeker");
    goal = makeClass(2, "Goal");
    addGraph(*seeker,
             {node("a", Proximity::TYPE, 0, 2, {{"targetEntityId", 20}, {"targetClassId", 2}, {"threshold", 50}}),
              node("b", Proximity::TYPE, 0, 2, {{"threshold", "far"}})},
             {});
    auto a = nodeOf<Proximity>(*seeker, "a");
    EXPECT_EQ(a->get_status(), goal->get_name());
    EXPECT_EQ(a->get_targetEntityId(), 0) << "the class read after the entity drops it";
    EXPECT_EQ(a->threshold, 50);
    EXPECT_TRUE(a->firstObject) << "no mode stored: first object";
    EXPECT_FALSE(a->once) << "a missing key reads as false";
    auto b = nodeOf<Proximity>(*seeker, "b");
    EXPECT_EQ(b->threshold, 32);
    EXPECT_EQ(log.count("unable to deserialize property:threshold"), 1u);
    EXPECT_EQ(log.count("Missing Prox state - default to firstObject"), 2u);
    auto saved = a->data();
    EXPECT_EQ(saved["targetClassId"], 2);
    EXPECT_EQ(saved["threshold"], 50);
}

TEST_F(ProximityTest, DeletedNodeListensToNothing)
{
    auto p = setUpSeeker({{"firstObject", false}, {"allObjects", true}});
    loadLevel(3, {entityRecord(10, 1, 4, 4)});
    EXPECT_TRUE(goal->hasEventListener(events::SpawnEvent::SPAWNED));
    p->cleanup();
    p->cleanup();
    EXPECT_FALSE(goal->hasEventListener(events::SpawnEvent::SPAWNED));
    EXPECT_FALSE(goal->hasEventListener(events::DespawnEvent::DESPAWNED));
    logic::Node::resetAll(false);
    loadLevel(4, {entityRecord(10, 1, 4, 4), entityRecord(20, 2, 5, 4)});
    EXPECT_FALSE(goal->hasEventListener(events::SpawnEvent::SPAWNED));
    frames(2);
    EXPECT_TRUE(got("r").empty());
}
