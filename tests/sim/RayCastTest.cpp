// Ray casts: the farthest passing hit within the length, the caster skipped, class filters with inheritance,
// and a hit whose entity is gone.

#include "sim/SimFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using simtest::SimFixture;

namespace {

class RayCasts : public SimFixture {
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        base = &makeClass();
        classA = &makeClass(20, 20, 0xFF808080, base);
        classB = &makeClass(20, 20, 0xFF808080, base);
        classA->collider = classB->collider = base->collider = "rectangle";
        // Boxes of 20 px centred on the ray's line at x 50 and 120 (nearest faces at 40 and 110).
        caster = spawn(*base, -10, -10);
        a = spawn(*classA, 40, -10);
        b = spawn(*classB, 110, -10);
    }
    std::shared_ptr<core::IEntity> cast(int length, int target, int casterId)
    {
        return sim->raycast2(math::Vector2D(0, 0), math::Vector2D(1, 0), length, target, casterId);
    }

    leveltest::FixtureClass* base = nullptr;
    leveltest::FixtureClass* classA = nullptr;
    leveltest::FixtureClass* classB = nullptr;
    std::shared_ptr<leveltest::FixtureEntity> caster, a, b;
};

TEST_F(RayCasts, FiltersChooseAmongTheHits)
{
    struct Case {
        const char* name;
        int length;
        int target;
        leveltest::FixtureEntity* expected;
    };
    const Case cases[] = {
        {"any class: the farthest", 300, 0, b.get()},
        {"short ray", 100, 0, a.get()},
        {"too short for anything but the caster", 30, 0, nullptr},
        {"class of A only", 300, classA->id, a.get()},
        {"a common ancestor", 300, base->id, b.get()},
        {"a class no one has", 300, 9999, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caster's own box contains the origin and lies on the ray: it is never the answer.
        EXPECT_EQ(cast(c.length, c.target, caster->id).get(), c.expected);
    }
    // Only the caster reached: none.
    EXPECT_EQ(sim->raycast2(math::Vector2D(0, -30), math::Vector2D(0, 1), 25, 0, caster->id), nullptr);
    EXPECT_TRUE(sim->rayResultList.empty());
}

TEST_F(RayCasts, EntityGoneEndsTheVisitWithTheAnswerSoFar)
{
    auto c = make(*classB, 180, -10);
    rebuild(*c, c);
    entities.pop_back();
    c.reset(); // the body stays in the space, its entity is gone
    EXPECT_EQ(cast(300, 0, caster->id).get(), b.get());
}

TEST_F(RayCasts, DegenerateDirectionIsLoggedAndMisses)
{
    testsupport::LogCapture log;
    EXPECT_EQ(sim->raycast2(math::Vector2D(0, 0), math::Vector2D(0, 0), 100, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("Error: Ray::direction is degenerate"));
    // A value that is not finite is refused before it reaches the ray, which would keep the last cast's origin.
    EXPECT_EQ(cast(300, 0, caster->id).get(), b.get());
    EXPECT_EQ(sim->raycast2(math::Vector2D(std::nan(""), 0), math::Vector2D(1, 0), 300, 0, caster->id), nullptr);
    EXPECT_TRUE(log.contains("Error: ray cast refused a value that is not a finite number: NaN, 0 towards 1, 0"));
}

} // namespace
