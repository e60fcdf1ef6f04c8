// Lifetimes and bad input: what the entity side holds weakly is never reached once released, releasing the
// classes and the pool leaves nothing of a game alive, a new entity starts with nothing of a released one, and
// malformed class records are logged and read without a crash.

#include "CoreFakes.h"
#include "TestNodes.h"
#include "app/Builder.h"
#include "app/Grid.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/ParticleEmitter.h"
#include "logic/NodeStates.h"
#include "platform/display/BitmapData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using core::Entity;
using core::EntityClass;
using core::EntityClassPtr;
using platform::runtime::Json;

namespace {

// GoogleTest builds a new fixture object for each test, but the particle pool, the builder mode,
// the grid size and the list of firings are static and outlive it. SetUp and TearDown therefore
// put them into a known state.
class LifetimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coretest::registerTestNodes();
        coretest::fired().clear();
        app::Grid::set_size(32);
        app::Builder::mode = app::Builder::PLAY_MODE;
        world.level = std::make_unique<coretest::FakeLevel>();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so pooled particles are
        // released while the world and its level still exist.
        core::ParticleEmitter::releasePool();
        app::Builder::mode = 0;
        app::Grid::set_size(0);
    }
    // The class is not entered in world.classes. A test that emits particles by class id has to
    // put it there itself.
    EntityClassPtr makeClass(const std::string& record)
    {
        auto c = EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF445566), 1);
        c->unmarshallFromJSON(Json::parse(record));
        return c;
    }
    coretest::FakeWorld world;
    coretest::BodyMaker bodies;
};

TEST_F(LifetimeTest, ReleasedEntitiesAreNotReachedThroughTheRegistry)
{
    auto c = makeClass(R"({"id": 5})");
    // The node's tag "ping" is the message that the two registry lookups below ask for.
    c->addBehaviorsFromJSON(Json::parse(
        R"({"data": {"behavior": {"v": "2", "nodes": [{"behaviorType": "logic.components.Mailbox", "tag": "ping",
            "outputCount": 1}], "links": []}}})"));
    auto carrier = c->createEntity(0, 0, false);
    auto rider = c->createEntity(0, 0, false);
    rider->set_id(-8);
    carrier->attach(rider);
    auto& registry = world.level->registry;
    EXPECT_EQ(registry.entityByIdForMsg(-8, "ping"), rider);
    // Both strong holders have to let go: detachAll drops the carrier's hold and the reset below
    // drops the test's own. A registry that kept a strong reference would still find the rider.
    carrier->detachAll();
    rider.reset();
    EXPECT_EQ(registry.entityByIdForMsg(-8, "ping"), nullptr);
    carrier->cleanup();
    c->cleanup();
}

// The strong handles are locals of the inner block and the weak ones outlive it. A watch that has
// not expired afterwards means that a reference cycle or a static container still owns the object.
TEST_F(LifetimeTest, NothingOfTheGameOutlivesTheRelease)
{
    std::weak_ptr<EntityClass> watchClass;
    std::weak_ptr<Entity> watchEntity, watchParticle;
    {
        auto spark = makeClass(R"({"id": 30, "collides": true})");
        auto shooter = makeClass(R"({"id": 31})");
        world.classes[30] = spark;
        world.classes[31] = shooter;
        shooter->addBehaviorsFromJSON(Json::parse(
            R"({"data": {"behavior": {"v": "2", "nodes": [{"behaviorType": "test.core.Tick", "tag": "t",
                "outputCount": 1}], "links": []}}})"));
        auto gun = shooter->createEntity(10, 10, false);
        auto child = makeClass(R"({"id": 32})");
        // The parent is passed as a raw pointer, so shooter must stay alive while the call uses
        // it.
        child->updateParent(shooter.get());
        auto m = core::ParticleEmitter::create(30);
        // With a maximum age of 0 the first think retires both particles. The release is then
        // tested on pooled particles, and watchParticle has to be taken before that step empties
        // the live list.
        m->maxAge = 0;
        m->emit(gun, {1, 0});
        m->emit(gun, {0, 1});
        watchParticle = m->livelist[0]->entity;
        m->think(0.02);
        gun->think(0.02);
        watchClass = spark;
        watchEntity = gun;
        // What the level's unload and the library's removeAll do.
        m->reset();
        // The level's list holds its emitters strongly, so it has to be cleared as well as the
        // local pointer going out of scope.
        world.level->emitters.clear();
        core::ParticleEmitter::releasePool();
        gun->cleanup();
        for (auto& c : {spark, shooter, child}) c->cleanup();
        // The map holds spark and shooter strongly. The child class was not entered in it and goes
        // with its local handle.
        world.classes.clear();
    }
    EXPECT_TRUE(watchClass.expired());
    EXPECT_TRUE(watchEntity.expired());
    EXPECT_TRUE(watchParticle.expired());
}

// The first entity is given a message and a non-default frame number, and a second one of the same
// class must show neither. Serials are compared and not addresses, because the allocator may hand
// out the freed address again.
TEST_F(LifetimeTest, ANewEntityStartsWithNothingOfAReleasedOne)
{
    auto c = makeClass(R"({"id": 3})");
    auto first = c->createEntity(0, 0, false);
    first->sendMessage("hello", 1);
    first->get_nodeStates().lastProximityFrame = 40;
    auto serial = first->get_serial();
    first->cleanup();
    first.reset();
    auto second = c->createEntity(0, 0, false);
    EXPECT_NE(second->get_serial(), serial);
    EXPECT_FALSE(second->hasMessage("hello"));
    EXPECT_EQ(second->get_nodeStates().lastProximityFrame, 0);
}

// The first three rows are valid JSON but not objects. The last two are objects whose fields have
// wrong types or extreme numbers, so reading has to go on past each bad field.
TEST_F(LifetimeTest, MalformedClassRecords)
{
    struct Row {
        const char* record;
        const char* logged;
    } rows[] = {
        {"[1, 2]", "entity class record is not an object"},
        {"null", "entity class record is not an object"},
        {"\"text\"", "entity class record is not an object"},
        {R"({"id": "12abc", "rows": {"a": 1}, "layer": [3], "persistence": 7, "forward": 3, "density": "x"})",
         "unknown persistence '7'"},
        {R"({"id": 1e40, "name": null, "cols": -1e40, "collider": {"shape": "circle"}})", "has no name"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.record);
        testsupport::LogCapture logs;
        auto c = makeClass("{}");
        std::string before = c->get_name();
        c->unmarshallFromJSON(Json::parse(r.record));
        EXPECT_TRUE(logs.contains(r.logged));
        // These limits hold whichever row was read: cols of -1e40 still ends as at least 1, a
        // density of "x" stays above 0, and persistence 7 leaves PERSIST_NONE.
        EXPECT_GE(c->get_rows(), 1);
        EXPECT_GE(c->get_cols(), 1);
        EXPECT_GT(c->density, 0);
        EXPECT_EQ(c->persistence, EntityClass::PERSIST_NONE);
    }
    auto c = makeClass(R"({"id": "12abc", "forward": 3})");
    // The leading digits of a text id count, so "12abc" gives 12, and a number given for forward
    // is kept as its text, "3".
    EXPECT_EQ(c->get_id(), 12);
    EXPECT_EQ(c->forward, std::optional<std::string>("3"));
}

} // namespace
