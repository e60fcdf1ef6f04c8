// Entity states filled from the entities of a loaded level, with their physics bodies: a moving crate gives its
// place, rotation and velocity; a body at rest (asleep) is sent only once after it is marked dirty; an entity
// without a body is sent at (0, 0) with its tile's rotation.

#include "MultiClientFixture.h"
#include "platform/display/Tile.h"
#include "platform/serial/Serializer.h"
#include "server/PeerMsgState.h"

#include <cmath>

namespace mptest {
namespace {

TEST_F(MultiClientTest, StatesAreFilledFromTheLevelsEntitiesAndTheirBodies)
{
    Client& a = addClient(1);
    platform::serial::ObjectIds ids;
    auto crate = entity(a, 20);
    auto rock = entity(a, 30);
    ASSERT_TRUE(crate && crate->physics && rock && rock->physics);
    in(a, [&] {
        crate->physics->set_velocityX(30.5);
        crate->physics->set_velocityY(-12.25);
        return 0;
    });
    // The rock lies still until its body falls asleep; the crate keeps moving.
    ASSERT_TRUE(tickUntil([&] { return rock->physics->get_sleeping(); }, 120));
    ASSERT_FALSE(crate->physics->get_sleeping());

    in(a, [&] {
        const auto pos = crate->physics->get_pos();
        math::Vector2D velocity;
        crate->physics->getLinearVelocity(velocity);
        auto state = server::PeerMsgState::create(game::World::frame, ids);
        state.appendState(*crate);
        state.appendState(*rock);
        EXPECT_EQ(state.eid, (std::vector<int32_t>{20}));
        EXPECT_EQ(state.x, (std::vector<int32_t>{static_cast<int32_t>(std::trunc(pos.x))}));
        EXPECT_EQ(state.y, (std::vector<int32_t>{static_cast<int32_t>(std::trunc(pos.y))}));
        EXPECT_EQ(state.r, (std::vector<int32_t>{crate->physics->get_rot()}));
        EXPECT_EQ(state.vx, (std::vector<double>{velocity.x}));
        EXPECT_EQ(state.vy, (std::vector<double>{velocity.y}));
        EXPECT_GT(velocity.x, 25);
        // Its bytes read back to the same arrays, the velocities as single floats.
        platform::serial::Serializer serializer(ids);
        auto back = serializer.unserialize<server::PeerMsgState>(serializer.serialize(state));
        EXPECT_EQ(back.x, state.x);
        EXPECT_EQ(back.vx[0], static_cast<float>(velocity.x));

        // Marked dirty (a newly arrived peer), the sleeping rock is sent once and the mark cleared.
        rock->netStateDirty = true;
        const auto restsAt = rock->physics->get_pos();
        auto once = server::PeerMsgState::create(game::World::frame, ids);
        once.appendState(*rock);
        EXPECT_EQ(once.eid, (std::vector<int32_t>{30}));
        EXPECT_EQ(once.x, (std::vector<int32_t>{static_cast<int32_t>(std::trunc(restsAt.x))}));
        EXPECT_FALSE(rock->netStateDirty);
        auto again = server::PeerMsgState::create(game::World::frame, ids);
        again.appendState(*rock);
        EXPECT_TRUE(again.eid.empty());

        // An entity of the crate's class that has no body (made, never put into play), turned by 45.9 degrees.
        auto bodiless = a.classes[1]->createEntity(64, 64, false);
        ASSERT_EQ(bodiless->physics, nullptr);
        ASSERT_NE(bodiless->tile, nullptr);
        bodiless->set_id(21);
        bodiless->tile->setRotation(45.9);
        auto none = server::PeerMsgState::create(game::World::frame, ids);
        none.appendState(*bodiless);
        EXPECT_TRUE(none.eid.empty());
        bodiless->netStateDirty = true;
        none.appendState(*bodiless);
        EXPECT_EQ(none.eid, (std::vector<int32_t>{21}));
        EXPECT_EQ(none.x, (std::vector<int32_t>{0}));
        EXPECT_EQ(none.y, (std::vector<int32_t>{0}));
        EXPECT_EQ(none.r, (std::vector<int32_t>{45}));
        EXPECT_EQ(none.vx, (std::vector<double>{0.0}));
        bodiless->cleanup();
    });
}

} // namespace
} // namespace mptest
