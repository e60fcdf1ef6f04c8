/*
 * Puts a one-shape body into a space in a single call and advances a space by a fixed time step,
 * so tests can give durations as step counts.
 */
#pragma once
// Small builders shared by the physics tests.

#include "platform/physics/Body.h"
#include "platform/physics/Circle.h"
#include "platform/physics/Polygon.h"
#include "platform/physics/Space.h"
#include "platform/runtime/Error.h"

#include <chipmunk/chipmunk.h>

#include <memory>

namespace physicstest {

using namespace platform::physics;

// Thirty steps make one second of simulated time.
inline constexpr double DT = 1.0 / 30.0;

// The box is centred on pos: 10 wide at x = 50 spans 45 to 55.
inline std::shared_ptr<Body> box(Space& space, BodyType type, Vec2 pos, double w, double h,
                                 std::shared_ptr<Material> material = nullptr)
{
    auto body = Body::create(type, pos);
    body->addShape(Polygon::box(w, h, std::move(material)));
    body->setSpace(&space);
    return body;
}

inline std::shared_ptr<Body> ball(Space& space, BodyType type, Vec2 pos, double r,
                                  std::shared_ptr<Material> material = nullptr)
{
    auto body = Body::create(type, pos);
    body->addShape(Circle::create(r, Vec2(), std::move(material)));
    body->setSpace(&space);
    return body;
}

inline void steps(Space& space, int n)
{
    // A count of zero leaves the space untouched.
    for (int i = 0; i < n; ++i) space.step(DT);
}

} // namespace physicstest
