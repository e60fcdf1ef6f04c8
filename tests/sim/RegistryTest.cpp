// The collision listener registry: per-entity tags that survive body rebuilds and level switches.

#include "sim/SimFixture.h"

#include <gtest/gtest.h>

using simtest::SimFixture;

namespace {

TEST(CollisionListenerRegistry, RegistersAndMarksPending)
{
    auto& registry = sim::CollisionListenerRegistry::get_instance();
    const int id = 7007;
    EXPECT_FALSE(registry.isRegistered(id));
    EXPECT_EQ(registry.collisionTypeForEntityId(id), nullptr);
    EXPECT_FALSE(registry.hasPendingRegistration(id));

    auto type = registry.registerEntity(id);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(registry.isRegistered(id));
    EXPECT_EQ(registry.collisionTypeForEntityId(id), type);
    EXPECT_TRUE(registry.hasPendingRegistration(id));
    EXPECT_FALSE(registry.isRegistered(id + 1));

    // A second trigger watching the same entity asks first and shares the tag.
    auto shared = registry.isRegistered(id) ? registry.collisionTypeForEntityId(id) : registry.registerEntity(id);
    EXPECT_EQ(shared, type);
    EXPECT_EQ(&sim::CollisionListenerRegistry::get_instance(), &registry);

    EXPECT_TRUE(registry.clearPendingRegistration(id));
    EXPECT_FALSE(registry.hasPendingRegistration(id));
    EXPECT_TRUE(registry.isRegistered(id));
    EXPECT_FALSE(registry.clearPendingRegistration(id));
}

class RegistryBodies : public SimFixture { };

TEST_F(RegistryBodies, TagStaysOnEveryRebuiltBodyAndAcrossLevels)
{
    auto& cls = makeClass();
    auto e = spawn(cls);
    auto& registry = sim::CollisionListenerRegistry::get_instance();
    auto type = registry.registerEntity(e->id);
    // The trigger puts the new tag on the body that exists now.
    EXPECT_TRUE(e->physics->addCbType(type));
    EXPECT_FALSE(e->physics->addCbType(type));
    for (int i = 0; i < 3; ++i) {
        rebuild(*e, e);
        EXPECT_TRUE(bodyOf(*e).cbTypes().has(type)) << i;
        EXPECT_EQ(bodyOf(*e).cbTypes().at(bodyOf(*e).cbTypes().size() - 1), type);
    }
    // A new level's world: the registration is still there.
    sim = sim::NapeSim::create();
    level.simulator = sim;
    rebuild(*e, e);
    EXPECT_TRUE(bodyOf(*e).cbTypes().has(type));
    EXPECT_EQ(bodyOf(*e).space(), sim->space.get());
    // Other entities get nothing from it.
    auto other = spawn(cls);
    EXPECT_FALSE(bodyOf(*other).cbTypes().has(type));
    registry.pendingRegistrations.erase(e->id);
    registry.entityCollisionTypes.erase(e->id);
}

} // namespace
