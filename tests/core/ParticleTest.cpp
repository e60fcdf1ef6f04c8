// Particles: reuse at maxCount, ageing, placement ahead of and behind the emitter, the emission angles, a pool
// shared by two emitters, a particle retired by its own graph, reset with one in death row, the tile of a
// background-class particle and an emitter that leaves its level from its own frame step.

#include "core/Particle.h"

#include "CoreFakes.h"
#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/Image.h"
#include "core/ParticleEmitter.h"
#include "platform/display/BitmapData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using core::Entity;
using core::EntityClass;
using core::EntityClassPtr;
using core::Particle;
using core::ParticleEmitter;
using coretest::FakePhysics;
using platform::runtime::Json;

namespace {

// The fixture offers a spark class with id 30 to emit and a gun with id 1 to emit from. Emitters
// find the spark through world.classes, so a class must be added before an emitter for its id is
// created.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::Grid::set_size(32);
        app::Builder::mode = app::Builder::PLAY_MODE;
        world.level = std::make_unique<coretest::FakeLevel>();
        spark = addClass(R"({"id": 30, "name": "Spark", "collides": true})");
        shooter = addClass(R"({"id": 31, "name": "Shooter", "collides": true})");
        gun = shooter->createEntity(100, 100, false);
        gun->set_id(1);
        // Both radii are set by hand because the distance at which a particle is placed depends on
        // them. Changing either one changes the 20 pixels expected in the placement test.
        gun->get_image()->boundRadius = 10;
        spark->get_image()->boundRadius = 4;
    }
    void TearDown() override
    {
        // The pool goes first, while the level is still there, and the mode and grid size are put
        // back after both are gone.
        ParticleEmitter::releasePool();
        world.level.reset();
        app::Builder::mode = 0;
        app::Grid::set_size(0);
    }
    EntityClassPtr addClass(const std::string& record)
    {
        auto c = EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFFFF8800), 1);
        c->unmarshallFromJSON(Json::parse(record));
        // The key comes from the parsed record, so this line has to follow the unmarshalling.
        world.classes[c->get_id()] = c;
        return c;
    }
    // The cast is unchecked and the pointer is dereferenced, so the entity must already have a
    // body, and one made as a FakePhysics. Particles have theirs after emit; the gun needs
    // rebuildPhysics first.
    FakePhysics& bodyOf(const std::shared_ptr<Entity>& e) { return static_cast<FakePhysics&>(*e->physics); }

    // Members are destroyed in reverse order: the gun and the classes go before the body maker,
    // and the world goes last.
    coretest::FakeWorld world;
    coretest::BodyMaker bodies;
    EntityClassPtr spark, shooter;
    std::shared_ptr<Entity> gun;
};

// Retired particles go to one list per class id and not to one per emitter, so what the first
// emitter retires the second one can take.
TEST_F(ParticleTest, EmitterJoinsItsLevelAndSharesThePool)
{
    auto a = ParticleEmitter::create(30), b = ParticleEmitter::create(30);
    ASSERT_EQ(world.level->emitters.size(), 2u);
    EXPECT_EQ(a->deadlist, b->deadlist);
    EXPECT_EQ(ParticleEmitter::objectPool[30], a->deadlist);

    a->maxAge = 0;
    a->emit(gun, {1, 0});
    auto first = a->livelist.at(0)->entity;
    a->think(0.02);
    EXPECT_TRUE(a->livelist.empty());
    ASSERT_EQ(b->deadlist->size(), 1u);
    b->emit(gun, {1, 0});
    ASSERT_EQ(b->livelist.size(), 1u);
    EXPECT_EQ(b->livelist[0]->entity, first);
    // Reuse has to move the particle to its new emitter and point the entity back at its record. A
    // stale emitter here would return the particle to the wrong live list.
    EXPECT_EQ(b->livelist[0]->emitter.lock(), b);
    EXPECT_EQ(first->get_particle(), b->livelist[0].get());
}

TEST_F(ParticleTest, MaxCountThenReuseOfTheSameEntity)
{
    auto m = ParticleEmitter::create(30);
    m->maxCount = 3;
    m->maxAge = 1;
    // Five emissions against a maximum of three leave three live particles.
    for (int i = 0; i < 5; ++i) m->emit(gun, {1, 0});
    ASSERT_EQ(m->livelist.size(), 3u);
    // A maximum age of 1 is passed in the second step, so two calls are needed to empty the list.
    m->think(0.02);
    m->think(0.02);
    EXPECT_TRUE(m->livelist.empty());
    // The last retired is reused first: the pool is a stack.
    auto lastRetired = m->deadlist->back()->entity;
    m->emit(gun, {1, 0});
    ASSERT_EQ(m->livelist.size(), 1u);
    EXPECT_EQ(m->livelist[0]->entity, lastRetired);
    // Three were retired and one was taken back, which leaves two.
    EXPECT_EQ(m->deadlist->size(), 2u);
    EXPECT_LT(m->livelist[0]->entity->get_id(), 0);
    // Three bodies for four successful emissions: the reused entity kept the body it had.
    EXPECT_EQ(bodies.made.size(), 3u);
}

// A particle is retired in the step after its age reaches the maximum, so the step count is maxAge
// + 1: 0 gives 1 and 10 gives 11.
TEST_F(ParticleTest, AgeingByMaxAge)
{
    struct Row {
        int maxAge, retiredInStep;
    } rows[] = {{0, 1}, {10, 11}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.maxAge);
        auto m = ParticleEmitter::create(30);
        m->maxAge = r.maxAge;
        m->emit(gun, {1, 0});
        int step = 0;
        // The limit of 50 turns a particle that does not age into a failed comparison instead of
        // an endless loop.
        while (!m->livelist.empty() && step < 50) {
            m->think(0.02);
            ++step;
        }
        EXPECT_EQ(step, r.retiredInStep);
    }
}

TEST_F(ParticleTest, PlacementAheadOrBehindByForce)
{
    // Origin of the gun: displayPos plus the image centre; r = 10 + 6 + 4 = 20.
    auto origin = gun->get_origin();
    struct Row {
        // A force above zero places the particle ahead of the gun; zero and negative forces place
        // it behind. Zero still places it, with an impulse of 0.
        double force;
        double dx;
        double impulse;
    } rows[] = {{2, 20, 2}, {0, -20, 0}, {-3, -20, -3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.force);
        // Each row gets its own emitter, so back() is that row's particle although the earlier
        // ones are still live.
        auto m = ParticleEmitter::create(30);
        m->emitForce = r.force;
        m->emit(gun, {1, 0});
        auto pe = m->livelist.back()->entity;
        // The display position is cut to whole pixels, while the body checked below keeps the
        // fraction.
        EXPECT_EQ(pe->displayPos.x, int(origin.x + r.dx));
        EXPECT_EQ(pe->displayPos.y, int(origin.y));
        EXPECT_EQ(bodyOf(pe).impulse.first, r.impulse);
        EXPECT_EQ(bodyOf(pe).pos.x, origin.x + r.dx);
        EXPECT_TRUE(bodyOf(pe).bullet);
    }
}

// The angle in degrees falls just short of the exact value and is then cut towards zero: straight
// down gives 89 and not 90, and straight up gives -89 and not -90. Rounding to the nearest degree
// would change three of the four rows.
TEST_F(ParticleTest, IndependentAnglesFallShortAndAreCut)
{
    struct Row {
        double x, y;
        int expected;
    } rows[] = {{1, 0, 0}, {0, 1, 89}, {-1, 0, 179}, {0, -1, -89}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        auto m = ParticleEmitter::create(30);
        m->rotate = true;
        // The third argument takes the angle from the direction of emission instead of from the
        // gun's rotation.
        m->emit(gun, {r.x, r.y}, true);
        auto pe = m->livelist.back()->entity;
        EXPECT_EQ(bodyOf(pe).rot, r.expected);
        EXPECT_TRUE(pe->xformDirty);
    }
}

TEST_F(ParticleTest, FollowsTheEmitterRotationAndFlip)
{
    // The gun has no body until this call, and bodyOf would dereference a null pointer without it.
    gun->rebuildPhysics(*world.level->sim);
    bodyOf(gun).rot = 45;
    gun->get_image()->reversed = true;
    gun->get_image()->verticalFlip = true;
    auto m = ParticleEmitter::create(30);
    m->rotate = true;
    // The direction alone would give an angle of 0, so the 45 below can come from nowhere but the
    // gun's body.
    m->emit(gun, {1, 0});
    auto pe = m->livelist.back()->entity;
    EXPECT_EQ(bodyOf(pe).rot, 45);
    EXPECT_FALSE(pe->rotateImage);
    EXPECT_TRUE(pe->get_image()->reversed);
    EXPECT_TRUE(pe->get_image()->verticalFlip);
}

TEST_F(ParticleTest, AParticleRetiredByItsOwnRequestLeavesAtTheEndOfTheStep)
{
    auto m = ParticleEmitter::create(30);
    m->emit(gun, {1, 0});
    // The record is held here by its own pointer, because its state is read again after it has
    // left the live list.
    auto p = m->livelist[0];
    // The request only marks the particle. It stays in the live list until the next think retires
    // it and switches its body off.
    p->deactivate();
    EXPECT_EQ(p->state, Particle::STATE_DEATHROW);
    EXPECT_EQ(m->livelist.size(), 1u);
    m->think(0.02);
    EXPECT_EQ(p->state, Particle::STATE_DEAD);
    EXPECT_TRUE(m->livelist.empty());
    EXPECT_FALSE(bodyOf(p->entity).active);
}

// Reset moves both particles to the pool at once, but the one in death row is still due to be
// killed in the next step. That second kill must be logged and ignored: a pool of 3 would hold one
// entity twice and could hand it out twice.
TEST_F(ParticleTest, ResetWithOneInDeathRow)
{
    auto m = ParticleEmitter::create(30);
    m->emit(gun, {1, 0});
    m->emit(gun, {1, 0});
    m->livelist[0]->deactivate();
    m->reset();
    EXPECT_TRUE(m->livelist.empty());
    EXPECT_EQ(m->deadlist->size(), 2u);
    testsupport::LogCapture logs;
    m->think(0.02);
    EXPECT_EQ(logs.count("trying to kill dead particle:"), 1u);
    EXPECT_EQ(m->deadlist->size(), 2u);
}

// The tile goes in on emission and comes out on retirement. Both calls must name the same map, or
// the tile would stay on the surface.
TEST_F(ParticleTest, BackgroundClassParticleLeavesTheSurface)
{
    auto back = addClass(R"({"id": 40, "bg": true})");
    auto m = ParticleEmitter::create(40);
    m->maxAge = 0;
    m->emit(gun, {1, 0});
    m->think(0.02);
    auto& calls = world.level->surface.calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "insert");
    EXPECT_EQ(calls[1].op, "remove");
    EXPECT_EQ(calls[0].map, calls[1].map);
}

TEST_F(ParticleTest, EmitterLeavesItsLevelFromItsOwnStep)
{
    std::weak_ptr<ParticleEmitter> watch;
    {
        auto m = ParticleEmitter::create(30);
        watch = m;
        m->maxAge = 0;
        m->emit(gun, {1, 0});
        // After this call the emitter takes no new particles, so the emission below leaves the
        // count at 1, and it waits for the live one to expire.
        m->cleanupOnExpire();
        m->emit(gun, {1, 0});
        EXPECT_EQ(m->livelist.size(), 1u);
    }
    // Only the level holds it now; its own step takes it out of the level's list.
    ASSERT_EQ(world.level->emitters.size(), 1u);
    // The level's list holds the last strong reference and loses it during this call, so think has
    // to keep the emitter alive until it returns.
    world.level->emitters[0]->think(0.02);
    EXPECT_TRUE(world.level->emitters.empty());
    EXPECT_TRUE(watch.expired());
}

// An emitter for an unknown class does not join the level, yet emit still makes records, without
// an entity, up to the maximum.
TEST_F(ParticleTest, UnknownClassMakesRecordsWithoutEntities)
{
    testsupport::LogCapture logs;
    auto m = ParticleEmitter::create(999);
    EXPECT_TRUE(logs.contains("Unable to find entity class for id:999"));
    EXPECT_TRUE(world.level->emitters.empty());
    m->maxCount = 2;
    for (int i = 0; i < 3; ++i) m->emit(gun, {1, 0});
    EXPECT_EQ(m->livelist.size(), 2u);
    // Three emissions log two errors, because the third stops at maxCount before it looks at the
    // class.
    EXPECT_EQ(logs.count("ERROR! Cannot emit null entity class!"), 2u);
    EXPECT_EQ(m->livelist[0]->toString(), "[Particle] id:0 age:0");
    m->think(0.02);
    // A record without an entity does not age in think, so maxAge does not remove it.
    EXPECT_EQ(m->livelist[0]->age, 0);
}

TEST_F(ParticleTest, ReleasePoolEmptiesThePoolAndReleasesEntities)
{
    auto m = ParticleEmitter::create(30);
    m->maxAge = 0;
    m->emit(gun, {1, 0});
    std::weak_ptr<Entity> pe = m->livelist[0]->entity;
    m->think(0.02);
    testsupport::LogCapture logs;
    ParticleEmitter::releasePool();
    EXPECT_TRUE(logs.contains("OBJECT POOL Releasing 1 lists, containing a total of 1 particles..."));
    EXPECT_TRUE(ParticleEmitter::objectPool.empty());
    // The emitter shares this list with the pool, so the release has to empty the list itself.
    // Dropping the map entry alone would leave the entity alive through the emitter.
    EXPECT_TRUE(m->deadlist->empty());
    EXPECT_TRUE(pe.expired());
    // The emitter still works after the release, with a new particle.
    m->emit(gun, {1, 0});
    ASSERT_EQ(m->livelist.size(), 1u);
    EXPECT_NE(m->livelist[0]->entity, nullptr);
    logs.clear();
    m->reset();
    ParticleEmitter::releasePool();
    // The second of two releases in a row finds the map already empty and must accept that,
    // logging zero counts.
    ParticleEmitter::releasePool();
    EXPECT_TRUE(logs.contains("OBJECT POOL Releasing 0 lists, containing a total of 0 particles..."));
}

} // namespace
