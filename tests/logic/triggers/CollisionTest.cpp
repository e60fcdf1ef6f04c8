#include "logic/triggers/Collision.h"

#include "TriggerFixture.h"
#include "platform/physics/Body.h"
#include "platform/physics/InteractionCallback.h"
#include "platform/physics/InteractionListener.h"
#include "platform/physics/Polygon.h"
#include "platform/physics/Space.h"
#include "sim/NapePhysics.h"
#include "sim/NapeSim.h"

// The Collision trigger on bodies in the level's physics space, stepped by the level's frames: sides against
// each filter, targets by any object, class (with its derived classes) and entity, the delay, the class's
// collision filter, contacts without an entity, and a deleted node that leaves nothing in the space.

using namespace triggertest;
using logic::triggers::Collision;

namespace {

class CollisionTest : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        world->gravityX = 0;
        world->gravityY = 0;
    }
    // Class "Ball" (id 1, moving) with Collision "c" -> recorder; class "Wall" (id 2, still). The filter is
    // every side unless `keys` names one (a stored node without the key lets no side through).
    std::shared_ptr<Collision> setUpBall(Value keys)
    {
        if (!keys.contains("collisionFilter")) keys["collisionFilter"] = Collision::ALL;
        ball = makeClass(1, "Ball");
        ball->set_moves(true);
        wall = makeClass(2, "Wall", 0xFF777777);
        addGraph(*ball, {node("c", Collision::TYPE, 0, 1, keys), recorder("r")}, {link("c", 0, "r", 0)});
        return nodeOf<Collision>(*ball, "c");
    }
    sim::NapeSim& sim() { return dynamic_cast<sim::NapeSim&>(*current()->simulator); }
    // Sends the entity moving at (vx, vy) and steps until something hit or `limit` frames passed.
    void roll(int id, double vx, double vy, int limit = 60)
    {
        auto e = entity(id);
        e->physics->set_velocityX(vx);
        e->physics->set_velocityY(vy);
        for (int i = 0; i < limit && got("r").empty(); ++i) frames(1);
    }
    // How many of this node's listeners are in the current space.
    size_t listenersOf(const Collision& c)
    {
        size_t n = 0;
        for (const auto& l : sim().space->listeners())
            for (const auto& mine : c.collisionListeners)
                if (l == mine) ++n;
        return n;
    }
    std::shared_ptr<core::EntityClass> ball, wall;
};

} // namespace

TEST_F(CollisionTest, SidesAgainstEachFilter)
{
    // The ball at cell (5, 5) moves onto a wall cell next to it.
    struct Case {
        const char* name;
        double wallX, wallY, vx, vy;
        int filter;
        bool hit;
    };
    const Case cases[] = {
        {"wall right, RIGHT", 7, 5, 60, 0, Collision::RIGHT, true},
        {"wall right, LEFT", 7, 5, 60, 0, Collision::LEFT, false},
        {"wall left, LEFT", 3, 5, -60, 0, Collision::LEFT, true},
        {"wall below, BOTTOM", 5, 7, 0, 60, Collision::BOTTOM, true},
        {"wall below, TOP", 5, 7, 0, 60, Collision::TOP, false},
        {"wall above, TOP", 5, 3, 0, -60, Collision::TOP, true},
        {"wall above, side filters", 5, 3, 0, -60, Collision::LEFT | Collision::RIGHT, false},
        {"any side, ALL", 5, 3, 0, -60, Collision::ALL, true},
        {"no side, 0", 7, 5, 60, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUpBall({{"targetClassId", 0}, {"collisionFilter", c.filter}});
        loadLevel(3, {entityRecord(10, 1, 5, 5), entityRecord(20, 2, c.wallX, c.wallY)});
        roll(10, c.vx, c.vy);
        if (c.hit) {
            ASSERT_FALSE(got("r").empty());
            EXPECT_EQ(got("r").front().entityId, 10);
            EXPECT_EQ(got("r").front().value, 1);
        } else {
            EXPECT_TRUE(got("r").empty());
        }
        TearDown();
        SetUp();
    }
}

TEST_F(CollisionTest, ExactDiagonalCountsAsHorizontal)
{
    auto c = setUpBall({{"targetClassId", 0}, {"collisionFilter", Collision::RIGHT}});
    loadLevel(3, {entityRecord(10, 1, 5, 5), entityRecord(20, 2, 8, 8)});
    auto b = entity(10), w = entity(20);
    auto* ballBody = dynamic_cast<sim::NapePhysics*>(b->physics.get());
    auto* wallBody = dynamic_cast<sim::NapePhysics*>(w->physics.get());
    ASSERT_TRUE(ballBody && wallBody);
    platform::physics::InteractionCallback cb;
    cb.int1 = ballBody->body;
    cb.int2 = wallBody->body;
    c->onCollide(cb);
    EXPECT_EQ(c->ordinal, 4);
    EXPECT_EQ(b->ordinals.at(20), 4);
    cb.int1 = wallBody->body;
    cb.int2 = ballBody->body;
    c->onCollide(cb);
    EXPECT_EQ(c->ordinal, 2);
}

TEST_F(CollisionTest, AnyTargetHitsOncePerClassOfTheOther)
{
    // Wall (2) derives from Block (3), which derives from Solid (4): one contact, three hits.
    setUpBall({{"targetClassId", 0}});
    auto block = makeClass(3, "Block");
    auto solid = makeClass(4, "Solid");
    block->updateParent(solid.get());
    wall->updateParent(block.get());
    loadLevel(3, {entityRecord(10, 1, 5, 5), entityRecord(20, 2, 7, 5)});
    roll(10, 60, 0);
    frames(1);
    EXPECT_EQ(got("r").size(), 3u);
}

TEST_F(CollisionTest, ClassAndEntityTargets)
{
    struct Case {
        const char* name;
        Value keys;
        int wallA, wallB; // classes of the walls 20 (right) and 21 (left)
        std::vector<int> rollsThatHit;
    };
    // The ball rolls right into wall 20, then (second level) left into wall 21.
    auto other = std::string("Crate");
    for (int step = 0; step < 3; ++step) {
        Value keys = step == 0   ? Value{{"targetClassId", 2}}
                     : step == 1 ? Value{{"targetClassId", 2}, {"targetEntityId", 21}}
                                 : Value{{"targetClassId", 5}};
        SCOPED_TRACE(Json::stringify(keys));
        auto c = setUpBall(keys);
        auto crate = makeClass(5, other, 0xFF996633);
        // Targets by class include derived classes: Brick (6) derives from Crate.
        auto brick = makeClass(6, "Brick");
        brick->updateParent(crate.get());
        if (step == 1) {
            c->set_targetEntityId(21);
            EXPECT_TRUE(c->collideWithEntity);
        }
        std::vector<bool> hits;
        for (int side : {0, 1}) {
            Recorder::hits.clear();
            loadLevel(3 + side,
                      {entityRecord(10, 1, 5, 5), entityRecord(20 + side, step == 2 ? 6 : 2, side ? 3 : 7, 5)});
            roll(10, side ? -60 : 60, 0);
            hits.push_back(!got("r").empty());
        }
        const std::vector<bool> expected = step == 0   ? std::vector<bool>{true, true}
                                           : step == 1 ? std::vector<bool>{false, true}
                                                       : std::vector<bool>{true, true};
        EXPECT_EQ(hits, expected);
        TearDown();
        SetUp();
    }
}

TEST_F(CollisionTest, DelayHoldsHitsOfTheSameEntity)
{
    setUpBall({{"targetClassId", 0}, {"delay", 30}});
    loadLevel(3, {entityRecord(10, 1, 5, 5), entityRecord(20, 2, 8, 5), entityRecord(21, 2, 2, 5)});
    auto ball10 = entity(10);
    const double middle = ball10->physics->get_pos().x;
    // The ball runs to and fro between the two walls: a contact every few frames.
    for (int i = 0; i < 150; ++i) {
        math::Vector2D v;
        ball10->physics->getLinearVelocity(v);
        if (std::abs(v.x) < 1) ball10->physics->set_velocityX(ball10->physics->get_pos().x > middle ? -30 : 30);
        frames(1);
    }
    const auto& hits = got("r");
    ASSERT_GE(hits.size(), 2u);
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_GE(hits[i].frame - hits[i - 1].frame, 30);
    EXPECT_LT(hits.size(), 150u / 30 + 1);
}

TEST_F(CollisionTest, ClassFilterAndDisabledCollisions)
{
    ball = makeClass(1, "Ball");
    addGraph(*ball,
             {node("a", Collision::TYPE, 0, 1, {{"collisionFilter", Collision::TOP}}),
              node("b", Collision::TYPE, 0, 1, {{"collisionFilter", Collision::RIGHT}}, 0, 50)},
             {});
    EXPECT_EQ(ball->collisionFilter, Collision::TOP | Collision::RIGHT);
    auto a = nodeOf<Collision>(*ball, "a");
    a->validate();
    EXPECT_EQ(a->errorMessage, std::nullopt);
    ball->collides = false;
    a->validate();
    EXPECT_EQ(a->errorMessage, "This object has disabled collisions, so Collision will not trigger");
    EXPECT_EQ(a->get_status(), "Any");
    auto saved = a->data();
    EXPECT_EQ(saved["collisionFilter"], Collision::TOP);
    EXPECT_EQ(saved["targetClassId"], 0);
    EXPECT_EQ(saved["collideWithEntity"], false);
}

TEST_F(CollisionTest, ContactWithoutAnEntityIsSkipped)
{
    testsupport::LogCapture log;
    auto c = setUpBall({{"targetClassId", 0}});
    loadLevel(3, {entityRecord(10, 1, 5, 5)});
    auto* ballBody = dynamic_cast<sim::NapePhysics*>(entity(10)->physics.get());
    ASSERT_NE(ballBody, nullptr);
    // A body of nobody's on either side of a contact.
    auto stray = platform::physics::Body::create(platform::physics::BodyType::DYNAMIC, platform::physics::Vec2(0, 0));
    for (bool strayFirst : {true, false}) {
        platform::physics::InteractionCallback cb;
        cb.int1 = strayFirst ? stray : ballBody->body;
        cb.int2 = strayFirst ? ballBody->body : stray;
        c->onCollide(cb);
    }
    EXPECT_EQ(log.count("contact without an entity"), 2u);
    EXPECT_FALSE(entity(10)->hasCollisions);
    frames(1);
    EXPECT_TRUE(got("r").empty());
}

TEST_F(CollisionTest, DeletedNodeLeavesNothingInTheSpace)
{
    auto c = setUpBall({{"targetClassId", 2}});
    loadLevel(3, {entityRecord(10, 1, 5, 5), entityRecord(20, 2, 7, 5)});
    EXPECT_EQ(listenersOf(*c), 1u);
    const size_t before = sim().space->listeners().size();
    ball->clearCollisionTargets();
    c->cleanup();
    EXPECT_EQ(sim().space->listeners().size(), before - 1);
    EXPECT_TRUE(c->collisionListeners.empty());
    EXPECT_FALSE(ball->collisionClassTargets && !ball->collisionClassTargets->empty())
        << "the reset inside the release counts no target";
    logic::Node::resetAll(false);
    loadLevel(4, {entityRecord(10, 1, 5, 5), entityRecord(20, 2, 7, 5)});
    EXPECT_EQ(listenersOf(*c), 0u);
    roll(10, 60, 0, 40);
    EXPECT_TRUE(got("r").empty());
}
