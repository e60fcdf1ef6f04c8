/*
 * Casts rays through small static scenes and checks which shapes are hit, in which order and at
 * what distance. Most tests share a row of three bodies along the x axis, cast from a chosen
 * origin and read the result list. The rest cover bodies with several shapes, refused ray values
 * and the way from a hit shape to its body's user data.
 */
#include "PhysicsTestSupport.h"
#include "platform/physics/Ray.h"
#include "platform/physics/RayResultList.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physicstest;

namespace {

// All three bodies are centred on y = 0, so a ray along the x axis meets each of them and one
// along the y axis from the origin meets none.
struct Row {
    std::shared_ptr<Space> space = Space::create();
    std::shared_ptr<Body> near, middle, far;
    Row()
    {
        // Added far to near, so the order of the results cannot come from the order of adding.
        far = box(*space, BodyType::STATIC, Vec2(200, 0), 10, 10);
        middle = ball(*space, BodyType::STATIC, Vec2(120, 0), 5);
        near = box(*space, BodyType::STATIC, Vec2(50, 0), 10, 10);
    }
};

} // namespace

TEST(RayCast, HitsComeNearestFirstWithinTheMaximumDistance)
{
    Row row;
    struct Case {
        Vec2 direction;
        double maxDistance;
        // Each distance runs to the near side of a shape: 50 - 5 = 45, 120 - 5 = 115 and 200 - 5 =
        // 195.
        std::vector<double> distances;
    } cases[] = {
        {Vec2(1, 0), INFINITY, {45, 115, 195}},
        {Vec2(1, 0), 300, {45, 115, 195}},
        {Vec2(1, 0), 150, {45, 115}},
        {Vec2(1, 0), 100, {45}},
        {Vec2(1, 0), 44, {}},
        {Vec2(7, 0), 150, {45, 115}}, // the direction's length does not matter
        {Vec2(-1, 0), 500, {}},
        {Vec2(0, 1), 500, {}},
    };
    // One list serves all the cases, so each cast must replace the earlier results; leftovers
    // would break the exact size checks.
    RayResultList results;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.toString() << " max " << c.maxDistance);
        Ray ray(Vec2(0, 0), c.direction);
        ray.setMaxDistance(c.maxDistance);
        row.space->rayMultiCast(ray, false, results);
        ASSERT_EQ(results.size(), c.distances.size());
        for (std::size_t i = 0; i < results.size(); ++i) EXPECT_NEAR(results.at(i).distance, c.distances[i], 1e-6);
    }
    // No maximum is set on this ray, and it must still reach the farthest body at 195.
    Ray ray(Vec2(0, 0), Vec2(1, 0));
    row.space->rayMultiCast(ray, false, results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results.at(0).shape->body(), row.near.get());
    EXPECT_EQ(results.at(1).shape->body(), row.middle.get());
    EXPECT_EQ(results.at(2).shape->body(), row.far.get());
    // The normal points back towards the ray's origin, out of the face that was hit.
    EXPECT_NEAR(results.at(0).normal.x, -1, 1e-9);
}

TEST(RayCast, InnerFlagDecidesWhetherTheShapeAroundTheOriginCounts)
{
    Row row;
    // The ray starts at the centre of the nearest box, which spans x = 45 to 55. Without the inner
    // flag that box is left out and the middle ball comes first.
    Ray ray(Vec2(50, 0), Vec2(1, 0));
    RayResultList results;
    row.space->rayMultiCast(ray, false, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results.at(0).shape->body(), row.middle.get());
    row.space->rayMultiCast(ray, true, results);
    EXPECT_EQ(results.size(), 3u);
}

TEST(RayCast, BodyWithSeveralShapesIsHitOncePerShape)
{
    auto space = Space::create();
    auto fence = Body::create(BodyType::STATIC, Vec2(0, 0));
    fence->addShape(Polygon::rect(20, -10, 5, 20));
    fence->addShape(Polygon::rect(40, -10, 5, 20));
    fence->setSpace(space.get());
    RayResultList results;
    space->rayMultiCast(Ray(Vec2(0, 0), Vec2(1, 0)), false, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NEAR(results.at(0).distance, 20, 1e-9);
    EXPECT_NEAR(results.at(1).distance, 40, 1e-9);
    // Both hits belong to the same body, so only the shape tells them apart.
    EXPECT_NE(results.at(0).shape, results.at(1).shape);
}

TEST(RayCast, DegenerateDirectionIsAnEngineError)
{
    platform::runtime::Refusal::Throwing refusalsThrow; // the error itself is under test
    Row row;
    RayResultList results;
    results.push({});
    // A ray may be made with a zero direction; casting it is what fails.
    Ray ray(Vec2(0, 0), Vec2(0, 0));
    try {
        row.space->rayMultiCast(ray, false, results);
        FAIL() << "expected an error";
    } catch (const platform::runtime::Error& e) {
        EXPECT_STREQ(e.what(), "Error: Ray::direction is degenerate");
    }
    // The setters refuse bad values at once, unlike the zero direction above, which is accepted
    // until the cast.
    EXPECT_THROW(ray.setDirection(Vec2(NAN, 1)), platform::runtime::Error);
    EXPECT_THROW(ray.setMaxDistance(-1), platform::runtime::Error);
}

TEST(RayCast, ResultsNameTheEntityThroughTheBodysUserData)
{
    Row row;
    auto entity = std::make_shared<int>(7);
    row.middle->userData().entity = entity;
    RayResultList results;
    Ray ray(Vec2(0, 0), Vec2(1, 0));
    // The limit leaves out the far box at 195, so the middle ball is the last of two results, at
    // index 1.
    ray.setMaxDistance(150);
    row.space->rayMultiCast(ray, false, results);
    ASSERT_EQ(results.size(), 2u);
    // The user data holds the entity weakly, so it must be locked before use, and the cast must
    // name the type that was stored, here int.
    auto held = std::static_pointer_cast<int>(results.at(1).shape->body()->userData().entity.lock());
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, 7);
    // The body does not keep its entity alive.
    entity.reset();
    // The locked pointer is an owner too, so both must be released before the entity can expire.
    held.reset();
    EXPECT_TRUE(row.middle->userData().entity.expired());
}
