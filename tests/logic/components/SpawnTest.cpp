/*
 * Sends signals to a spawn node and checks which entities appear in the level, which ids the
 * spawned and despawned events announce, and what a reset or a level load leaves behind.
 * playSpawner builds the game and listens on the bullet class, so spawnedIds and despawnedIds fill
 * up while the node works. Spawn2 takes x on input 0, y on input 1 and spawns on input 2; the
 * older Spawn spawns on input 0 and takes x and y on inputs 1 and 2. The position stays in the
 * node, so it has to be sent before the signal that is to use it.
 */
#include "logic/components/Spawn.h"

#include "events/DespawnEvent.h"
#include "events/SpawnEvent.h"
#include "logic/components/Destroyer.h"
#include "logic/components/PlayFixture.h"
#include "logic/components/Spawn2.h"

// Spawning entities into the running level and taking them out again on resets.

using namespace playtest;

namespace {

constexpr int SPAWNER = 1;
constexpr int BULLET = 2;

class Spawning : public PlayTest {
protected:
    // The spawner class holds Spawn node "s" of `type` making bullets, its output to Probe "out", and a
    // Destroyer "d"; the bullet class is 32 x 32.
    void playSpawner(const std::string& type, Value keys = Value::object(), Value spawnerRecord = Value::object(),
                     Value bulletRecord = Value::object())
    {
        // An entityClassId from the caller is kept, so a test can ask for a class that does not
        // exist, such as 99.
        if (!keys.contains("entityClassId")) keys["entityClassId"] = BULLET;
        Value nodes = Value::array({node(type, "s", keys), node("test.Probe", "p", {{"tag", "out"}}),
                                    node("logic.components.Destroyer", "d")});
        // Bullets have no graph and none is placed in either level, so entitiesOf(BULLET) counts
        // spawned ones only.
        play({{SPAWNER, "Spawner", graph(nodes, Value::array({link("s", 0, "p", 0)})), spawnerRecord},
              {BULLET, "Bullet", nullptr, bulletRecord}},
             {{31, "First", {{101, SPAWNER, 1, 1}, {102, SPAWNER, 4, 1}}}, {32, "Second", {{201, SPAWNER, 1, 1}}}});
        // The class can be looked up only after play() has made it, so events sent during play()
        // are not recorded.
        auto bullets = std::dynamic_pointer_cast<platform::events::EventDispatcher>(cls(BULLET));
        bullets->addEventListener(events::SpawnEvent::SPAWNED, [this](platform::events::Event& e) {
            spawnedIds.push_back(static_cast<events::SpawnEvent&>(e).entity->get_id());
        });
        bullets->addEventListener(events::DespawnEvent::DESPAWNED, [this](platform::events::Event& e) {
            despawnedIds.push_back(static_cast<events::DespawnEvent&>(e).entity->get_id());
        });
    }
    template <typename T = logic::components::Spawn2> std::shared_ptr<T> spawner() { return nodeOf<T>(SPAWNER, "s"); }
    // Keeps the order of entitiesOf, oldest first, which the reset test relies on when it expects
    // made[1] before made[0].
    std::vector<int> bulletIds() const
    {
        std::vector<int> out;
        for (const auto& e : entitiesOf(BULLET)) out.push_back(e->get_id());
        return out;
    }

    // Both lists are in event order. TearDown and SetUp do not empty them, so tests that loop over
    // cases clear them by hand.
    std::vector<int> spawnedIds;
    std::vector<int> despawnedIds;
};

} // namespace

TEST_F(Spawning, SpawnCentresANewEntityOnThePositionAndPassesTheSignalOn)
{
    playSpawner("logic.components.Spawn2");
    auto s = spawner();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_status(), "Bullet");
    testsupport::LogCapture log;
    s->evaluate(entity(101), 100, 0);
    s->evaluate(entity(101), 50, 1);
    EXPECT_TRUE(values("out").empty()) << "\"x\" and \"y\" fire nothing";
    s->evaluate(entity(101), 7, 2);
    EXPECT_TRUE(log.hasMessage("New spawn:100,50"));
    EXPECT_EQ(values("out"), std::vector<int>{7});
    auto bullets = entitiesOf(BULLET);
    ASSERT_EQ(bullets.size(), 1u);
    // Half of the 32 x 32 bullet is taken off the position to centre it: 100 - 16 = 84 and 50 - 16
    // = 34.
    EXPECT_EQ(bullets[0]->displayPos.x, 84);
    EXPECT_EQ(bullets[0]->displayPos.y, 34);
    // Negative ids keep spawned entities apart from the placed ones, such as 101.
    EXPECT_LT(bullets[0]->get_id(), 0) << "a transient id";
    EXPECT_EQ(spawnedIds, std::vector<int>{bullets[0]->get_id()});

    // The position is the node's: another entity of the class spawns where the first one put it.
    s->evaluate(entity(102), 300, 0);
    // x is now the 300 sent by entity 102 and y is still the 50 sent by 101, which gives 300 - 16
    // = 284 and again 34.
    s->evaluate(entity(101), 8, 2);
    ASSERT_EQ(entitiesOf(BULLET).size(), 2u);
    EXPECT_EQ(entitiesOf(BULLET)[1]->displayPos.x, 284);
    EXPECT_EQ(entitiesOf(BULLET)[1]->displayPos.y, 34);
}

TEST_F(Spawning, AResetRemovesTheSpawnedNewestFirstAndRestoresTheSavedPosition)
{
    playSpawner("logic.components.Spawn2", {{"spawnX", 40}, {"spawnY", 60}});
    auto s = spawner();
    EXPECT_EQ(s->spawnPosition.x, 40);
    s->evaluate(entity(101), 1, 2);
    // Moves the node away from its saved x of 40, so the reset has something to restore.
    s->evaluate(entity(101), 200, 0);
    s->evaluate(entity(101), 2, 2);
    // The ids are noted before the reset, since the bullets cannot be found in the level
    // afterwards.
    auto made = bulletIds();
    ASSERT_EQ(made.size(), 2u);
    testsupport::LogCapture log;
    logic::Node::resetAll(false);
    EXPECT_TRUE(bulletIds().empty());
    EXPECT_EQ(despawnedIds, (std::vector<int>{made[1], made[0]})) << "newest first";
    EXPECT_EQ(log.count("RESET SPAWNED:"), 2u);
    EXPECT_EQ(s->spawnPosition.x, 40);
    EXPECT_EQ(s->spawnPosition.y, 60);
    s->evaluate(entity(101), 3, 2);
    ASSERT_EQ(entitiesOf(BULLET).size(), 1u);
    EXPECT_EQ(entitiesOf(BULLET)[0]->displayPos.x, 24) << "spawned at (spawnX, spawnY) again";
}

// The despawned event comes once for a bullet that a Destroyer took out, and a later reset or
// level load does not repeat it. A bullet still in play when a level loads is released without the
// event, hence the 0.
TEST_F(Spawning, ADestroyedSpawnLeavesPlayOnceWhateverFollows)
{
    // Destroyed by a Destroyer, then a reset; destroyed, then a level load; left in play, then a level load.
    struct Case {
        const char* title;
        bool destroy;
        bool levelLoad;
        size_t despawns;
    };
    const Case cases[] = {
        {"destroyed, then a reset", true, false, 1},
        {"destroyed, then a level load", true, true, 1},
        {"in play, then a level load", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        playSpawner("logic.components.Spawn2");
        auto s = spawner();
        s->evaluate(entity(101), 1, 2);
        // Kept so that the entity can still be examined after it has left the level.
        auto bullet = entitiesOf(BULLET).front();
        // The Destroyer acts on the entity it is given, so it takes out the bullet although the
        // node sits in the spawner's graph.
        if (c.destroy) nodeOf<logic::components::Destroyer>(SPAWNER, "d")->evaluate(bullet, 1, 0);
        EXPECT_EQ(despawnedIds.size(), c.destroy ? 1u : 0u);
        if (c.levelLoad) {
            world->set_level(world->levels[1]);
            ASSERT_TRUE(waitLoaded());
        } else {
            logic::Node::resetAll(false);
        }
        EXPECT_EQ(despawnedIds.size(), c.despawns);
        EXPECT_EQ(bullet->get_entityClass(), nullptr) << "released";
        EXPECT_TRUE(s->get_spawned().empty());
        EXPECT_TRUE(entitiesOf(BULLET).empty());
        // A later reset finds nothing left to take out.
        logic::Node::resetAll(false);
        EXPECT_EQ(despawnedIds.size(), c.despawns);
        TearDown();
        SetUp();
        spawnedIds.clear();
        despawnedIds.clear();
    }
}

// The bullet class is a pawn class in all three cases; only the spawner's policy and the owner of
// the firing entity change.
TEST_F(Spawning, PawnClassesAreSpawnedOnlyByTheLocalPlayersPawns)
{
    struct Case {
        const char* title;
        int spawnerPolicy;
        bool mine;
        bool spawns;
        const char* logged;
    };
    const Case cases[] = {
        {"by an entity that is no pawn", 0, true, false, "cannot be spawned by non-pawn entity:"},
        {"by another player's pawn", 2, false, false, "won't be spawned by non-local pawn:"},
        {"by the local player's pawn", 2, true, true, "New spawn:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        playSpawner("logic.components.Spawn2", Value::object(), {{"replication_policy", c.spawnerPolicy}},
                    {{"replication_policy", 2}});
        auto firing = entity(101);
        // Being the local player's is not enough: in the first case isMine is true, yet the spawn
        // is refused because the entity is no pawn.
        firing->isMine = c.mine;
        testsupport::LogCapture log;
        spawner()->evaluate(firing, 9, 2);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(entitiesOf(BULLET).size(), c.spawns ? 1u : 0u);
        // A refused spawn holds the signal back too, so the 9 arrives only together with a bullet.
        EXPECT_EQ(values("out"), c.spawns ? std::vector<int>{9} : std::vector<int>{});
        if (c.spawns) {
            EXPECT_TRUE(entitiesOf(BULLET).front()->isMine) << "the spawning player's pawn";
        }
        TearDown();
        SetUp();
        spawnedIds.clear();
        despawnedIds.clear();
    }
}

TEST_F(Spawning, TheOlderNodeSpawnsOnItsFirstInputAtThePositionItself)
{
    playSpawner("logic.components.Spawn");
    auto s = spawner<logic::components::Spawn>();
    ASSERT_NE(s, nullptr);
    s->evaluate(entity(101), 100, 1);
    s->evaluate(entity(101), 50, 2);
    EXPECT_TRUE(values("out").empty());
    testsupport::LogCapture log;
    s->evaluate(entity(101), 4, 0);
    EXPECT_TRUE(log.hasMessage("...new spawn created "));
    EXPECT_EQ(values("out"), std::vector<int>{4});
    ASSERT_EQ(entitiesOf(BULLET).size(), 1u);
    auto bullet = entitiesOf(BULLET).front();
    // The older node takes nothing off for the bullet's size: x stays 100, where Spawn2 would give
    // 84.
    EXPECT_EQ(bullet->displayPos.x, 100);
    EXPECT_EQ(bullet->displayPos.y, 50);
    logic::Node::resetAll(false);
    EXPECT_TRUE(entitiesOf(BULLET).empty());
    EXPECT_EQ(despawnedIds.size(), 1u);
    EXPECT_NE(bullet->get_entityClass(), nullptr) << "the older node resets the entity instead of releasing it";
    EXPECT_EQ(logic::NodeRegistry::instance().entry("logic.components.Spawn")->label, "")
        << "no palette entry for the older node";
}

// Class 99 is not found when the graph loads, nor at the first signal. Because the lookup is
// repeated, setting a valid id later is enough and nothing has to be reloaded.
TEST_F(Spawning, AMissingClassIsLookedUpAgainOnEverySignal)
{
    // The warning comes while the graph loads, so the capture has to be open before playSpawner.
    testsupport::LogCapture log;
    playSpawner("logic.components.Spawn2", {{"entityClassId", 99}});
    EXPECT_TRUE(log.hasMessage("WARN: no spawn class found (possibly from load order)"));
    auto s = spawner();
    EXPECT_EQ(s->get_status(), "none");
    // Empties the capture, so that the checks below see only what the signal logged.
    log.clear();
    s->evaluate(entity(101), 1, 2);
    EXPECT_TRUE(log.hasMessage("Attempt to fixup missing EntityClass Spawner.."));
    EXPECT_TRUE(log.hasMessage("no entity class to spawn"));
    EXPECT_TRUE(values("out").empty());
    s->set_entityClassId(BULLET);
    s->evaluate(entity(101), 2, 2);
    // The earlier signal with 1 was dropped and not kept for later, so only the 2 comes out.
    EXPECT_EQ(values("out"), std::vector<int>{2});
}
