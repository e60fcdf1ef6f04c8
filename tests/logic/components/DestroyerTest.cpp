/*
 * Plays a small level, fires the Destroyer node on an entity and checks where that entity ends up:
 * among the level's zombies, released without a class, back in an emitter's deadlist, or gone from
 * its carrier. A level has to be played first, since the tests then look up classes, nodes and
 * entities in it. Probe "out" records the value that the node passes on and a counter records
 * DESPAWNED events, so a real removal can be told from a mere firing.
 */
#include "logic/components/Destroyer.h"

#include "core/ParticleEmitter.h"
#include "events/DespawnEvent.h"
#include "logic/components/Emitter.h"
#include "logic/components/PlayFixture.h"
#include "util/UUID.h"

// Taking the entity whose graph fires it out of the game, by what the entity is.

using namespace playtest;

namespace {

constexpr int VICTIM = 1;
constexpr int SPARK = 2;

class Destroying : public PlayTest {
protected:
    // Victims hold Destroyer "d" (its "out" to Probe "out") and an Emitter "em" of sparks; sparks hold a
    // Destroyer too.
    void playVictims()
    {
        // Nothing is linked to "em", so sparks appear only when a test evaluates it.
        Value victimNodes = Value::array(
            {node("logic.components.Destroyer", "d"), node("test.Probe", "p", {{"tag", "out"}}),
             node("logic.components.Emitter", "em", {{"entityClassId", SPARK}, {"maxAge", 50}, {"force", 2}})});
        // This Destroyer has no link, so destroying a spark adds nothing to Probe "out".
        Value sparkNodes = Value::array({node("logic.components.Destroyer", "d")});
        play({{VICTIM, "Victim", graph(victimNodes, Value::array({link("d", 0, "p", 0)}))},
              {SPARK, "Spark", graph(sparkNodes), {{"moves", true}}}},
             {{31, "Only", {{101, VICTIM, 1, 1}, {102, VICTIM, 4, 1}, {103, VICTIM, 7, 1}}}});
        // Listening on the class also covers entities created later in a test, and both classes
        // add to the same counter.
        for (int id : {VICTIM, SPARK}) {
            auto dispatcher = std::dynamic_pointer_cast<platform::events::EventDispatcher>(cls(id));
            dispatcher->addEventListener(events::DespawnEvent::DESPAWNED,
                                         [this](platform::events::Event&) { ++despawns; });
        }
    }
    // Calls input 0 directly, without a trigger or a frame. The node belongs to the class and gets
    // the entity as an argument, so classId has to name the class whose graph holds the node: a
    // spark needs SPARK.
    void destroy(const std::shared_ptr<core::Entity>& e, int value = 5, int classId = VICTIM)
    {
        nodeOf<logic::components::Destroyer>(classId, "d")->evaluate(e, value, 0);
    }
    // A companion of the victim class carried by `carrier`.
    std::shared_ptr<core::Entity> carried(const std::shared_ptr<core::Entity>& carrier)
    {
        auto companion = cls(VICTIM)->createEntity(0, 0, true);
        companion->set_id(util::UUID::nextTransientId());
        // The tie has two ends: the companion's attachedTo and the carrier's attachments.
        companion->attachedTo = carrier;
        carrier->attach(companion);
        return companion;
    }

    // Starts at 0 in every test, because GoogleTest builds a new fixture object for each one.
    int despawns = 0;
};

} // namespace

// Entity 101 comes from the level's own list, so it moves from entities to zombies and keeps its
// class, where a run-time entity loses it.
TEST_F(Destroying, APlacedEntityBecomesAZombieForTheLevelsReset)
{
    playVictims();
    auto victim = entity(101);
    auto sizeBefore = level()->entities.size();
    destroy(victim, 5);
    EXPECT_EQ(entity(101), nullptr) << "gone from the level";
    EXPECT_EQ(level()->entities.size(), sizeBefore - 1);
    ASSERT_EQ(level()->zombies.size(), 1u);
    EXPECT_EQ(level()->zombies[0], victim);
    EXPECT_TRUE(victim->zombie);
    EXPECT_FALSE(victim->running);
    EXPECT_NE(victim->get_entityClass(), nullptr) << "kept for the reset";
    EXPECT_EQ(values("out"), std::vector<int>{5});
    EXPECT_EQ(despawns, 1);
    // Counted after the destroy, so a zombie that found its way back into the list during the two
    // frames would show as a difference.
    size_t smart = level()->smartObjects.size();
    frames(2);
    EXPECT_EQ(level()->smartObjects.size(), smart) << "it thinks no more";
}

TEST_F(Destroying, ARunTimeEntityIsReleasedAndNoZombie)
{
    playVictims();
    // This entity is not in the level's specification: it gets a transient id and is inserted by
    // hand, so a reset has nothing to bring back.
    auto spawned = cls(VICTIM)->createEntity(200, 100, true);
    spawned->set_id(util::UUID::nextTransientId());
    level()->insert(spawned);
    destroy(spawned, 6);
    EXPECT_TRUE(level()->zombies.empty());
    // The local pointer keeps the object alive, so it can still be asked for its class after the
    // release.
    EXPECT_EQ(spawned->get_entityClass(), nullptr) << "released";
    EXPECT_EQ(values("out"), std::vector<int>{6});
    EXPECT_EQ(despawns, 1);
}

TEST_F(Destroying, AParticleGoesBackToItsPoolAndTheLevelsListsStay)
{
    playVictims();
    auto emitting = entity(102);
    nodeOf<logic::components::Emitter>(VICTIM, "em")->evaluate(emitting, 1, 0);
    auto emitter = nodeOf<logic::components::Emitter>(VICTIM, "em")->emitterOf(*emitting);
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(emitter->liveParticles().size(), 1u);
    auto spark = emitter->liveParticles().front()->entity;
    // Both sizes are taken while the spark is alive; equal sizes afterwards show that it never
    // counted as a level entity or a zombie.
    auto entities = level()->entities.size();
    auto zombies = level()->zombies.size();
    destroy(spark, 3, SPARK);
    // One frame is far below the maxAge of 50, so it is the destroy and not old age that retires
    // the spark.
    frames(1);
    EXPECT_TRUE(emitter->liveParticles().empty());
    ASSERT_EQ(emitter->deadlist->size(), 1u);
    EXPECT_EQ(emitter->deadlist->front()->entity, spark) << "back in the pool";
    EXPECT_NE(spark->get_entityClass(), nullptr);
    EXPECT_EQ(level()->entities.size(), entities);
    EXPECT_EQ(level()->zombies.size(), zombies);
}

TEST_F(Destroying, AnAttachedEntityLeavesItsCarrierWhichKeepsTheOthers)
{
    playVictims();
    auto carrier = entity(101);
    auto first = carried(carrier);
    auto second = carried(carrier);
    destroy(first, 2);
    EXPECT_EQ(carrier->attachments, std::vector<std::shared_ptr<core::Entity>>{second});
    EXPECT_EQ(despawns, 1);
    EXPECT_EQ(values("out"), std::vector<int>{2});
    EXPECT_NE(entity(101), nullptr) << "the carrier stays";
    // The value 3 still reaches "out", giving 2 and 3, but no second event is sent and the counter
    // stays at 1.
    destroy(first, 3);
    EXPECT_EQ(despawns, 1) << "a second destroy finds it out of play already";
    EXPECT_EQ(values("out"), (std::vector<int>{2, 3}));
}

TEST_F(Destroying, AnEntityWithoutAClassOnlyFiresOut)
{
    playVictims();
    auto bare = cls(VICTIM)->createEntity(10, 10, false);
    bare->set_id(util::UUID::nextTransientId());
    // Cleanup takes the class away before the node sees the entity; the value still passes, but no
    // event follows.
    bare->cleanup();
    ASSERT_EQ(bare->get_entityClass(), nullptr);
    destroy(bare, 4);
    EXPECT_EQ(values("out"), std::vector<int>{4});
    EXPECT_EQ(despawns, 0);
}

TEST_F(Destroying, NodesAfterOutStillReadTheEntityItsOwnGraphReleased)
{
    // A run-time entity destroys itself from its own trigger; the Probe after "out" reads it.
    Value nodes = Value::array({node("test.Tick", "t", {{"value", 1}, {"count", 1}}),
                                node("logic.components.Destroyer", "d"), node("test.Probe", "p", {{"tag", "out"}})});
    play({{VICTIM, "Victim", graph(nodes, Value::array({link("t", 0, "d", 0), link("d", 0, "p", 0)}))}},
         {{31, "Only", {}}});
    std::vector<std::string> read;
    // Reads the entity at the moment the Probe fires, which is after the Destroyer has run, so the
    // object must still be usable for the rest of that graph pass.
    onProbe() = [&](const logic::EntityPtr& e, int) { read.push_back(e->toString()); };
    int id = 0;
    {
        // The inner scope drops the test's own pointer before the frames run. Only the id is kept,
        // so the test does not keep the entity alive itself.
        auto spawned = cls(VICTIM)->createEntity(200, 100, true);
        id = util::UUID::nextTransientId();
        spawned->set_id(id);
        level()->insert(spawned);
    }
    frames(2);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_NE(read[0].find("id:" + std::to_string(id)), std::string::npos) << read[0];
    EXPECT_EQ(entity(id), nullptr);
    EXPECT_EQ(seenBy("out").size(), 1u);
    EXPECT_EQ(seenBy("out")[0].entity, id);
}
