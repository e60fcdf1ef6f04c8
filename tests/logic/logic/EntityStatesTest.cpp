// Per-entity node state keyed by a weak handle: a later entity never finds a gone one's state, even in the
// memory the gone one used; gone entities' entries are dropped while living ones keep theirs.

#include "logic/logic/EntityStates.h"

#include "LogicFixture.h"

namespace logictest {
namespace {

TEST(EntityStates, LaterEntityNeverFindsTheStateOfAGoneOne)
{
    graphtest::TestClass host;
    logic::logic::EntityStates<int> states;
    for (int i = 0; i < 50; ++i) {
        auto e = std::make_shared<graphtest::TestEntity>(&host, i);
        ASSERT_EQ(states.find(std::static_pointer_cast<core::IEntity>(e)), nullptr) << i;
        states.set(e, i);
    }
}

TEST(EntityStates, GoneEntitiesAreDroppedAndLivingOnesKept)
{
    graphtest::TestClass host;
    logic::logic::EntityStates<int> states;
    std::shared_ptr<core::IEntity> kept = std::make_shared<graphtest::TestEntity>(&host, 1);
    states.set(kept, 7);
    for (int i = 0; i < 5000; ++i) states.set(std::make_shared<graphtest::TestEntity>(&host, i + 2), i);
    EXPECT_LT(states.size(), 200u);
    ASSERT_NE(states.find(kept), nullptr);
    EXPECT_EQ(*states.find(kept), 7);
    EXPECT_EQ(*states.find(*kept), 7);
    EXPECT_EQ(states.liveEntities().size(), 1u);
    EXPECT_EQ(states.size(), 1u);
}

} // namespace
} // namespace logictest
