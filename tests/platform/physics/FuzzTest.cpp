/*
 * Pushes random geometry through the polygon, body, space and contour code. The first test sends
 * outlines by two routes, through simplification and convex decomposition and directly into a
 * stepped space; the second traces noisy fields and decomposes the outlines found. A
 * platform::runtime::Error counts as a valid outcome, so a failure shows as an abort, another
 * exception or a missed expectation.
 */
#include "PhysicsTestSupport.h"
#include "platform/physics/GeomPoly.h"
#include "platform/physics/MarchingSquares.h"
#include "platform/physics/Ray.h"
#include "platform/physics/RayResultList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace physicstest;

// Hostile but finite geometry must never reach an engine check that aborts the process: every outcome is
// either a usable result or a caught error.
TEST(Fuzz, RandomOutlinesNeverAbort)
{
    // The fixed seed lets a failing round be repeated with the same standard library.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        // Gives 3 to 32 vertices, since unit stays below 1.
        int n = 3 + static_cast<int>(unit(rng) * 30);
        std::vector<Vec2> verts;
        // Two rounds in three build a star, whose steadily growing angles keep it from crossing
        // itself.
        bool star = round % 3 != 0;
        for (int i = 0; i < n; ++i) {
            if (star) {
                double t = 2 * std::numbers::pi * i / n;
                double r = 1 + unit(rng) * 40;
                verts.emplace_back(std::cos(t) * r, std::sin(t) * r);
            } else {
                // Arbitrary, often self-intersecting, sometimes with repeated points.
                verts.emplace_back(std::round(unit(rng) * 8) * 5, std::round(unit(rng) * 8) * 5);
            }
        }
        GeomPoly poly(verts);
        try {
            for (const GeomPoly& piece : poly.simplify(1.5).convexDecomposition()) {
                auto shape = Polygon::create(piece);
                auto body = Body::create();
                body->addShape(shape);
                EXPECT_GT(body->mass(), 0);
                ++accepted;
            }
        } catch (const platform::runtime::Error&) {
        }
        // A separate try, so an error on the first route does not skip this one.
        try {
            auto shape = Polygon::create(verts);
            auto space = Space::create(Vec2(0, 300));
            auto body = Body::create();
            body->addShape(shape);
            body->setSpace(space.get());
            steps(*space, 2);
            EXPECT_FALSE(std::isnan(body->position().y));
        } catch (const platform::runtime::Error&) {
        }
    }
    // Keeps the test from passing when nearly everything is refused. It counts convex pieces, not
    // rounds.
    EXPECT_GT(accepted, 100);
}

TEST(Fuzz, NoisyIsoFieldsTraceWithoutAborting)
{
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int round = 0; round < 20; ++round) {
        std::vector<double> field(24 * 24);
        // Even rounds shrink the noise to about 1e-12, so the values crowd around zero.
        for (double& v : field) v = unit(rng) * (round % 2 ? 1.0 : 1e-12);
        auto iso = [&](double x, double y) {
            // Clamping maps the far edge, x = 24, to the last cell, 23.
            int i = std::clamp(static_cast<int>(x), 0, 23), j = std::clamp(static_cast<int>(y), 0, 23);
            return field[j * 24 + i];
        };
        for (const GeomPoly& outline : MarchingSquares::run(iso, AABB(0, 0, 24, 24), Vec2(2, 2), round % 4)) {
            try {
                for (const GeomPoly& piece : outline.simplify(1.5).convexDecomposition()) Polygon::create(piece);
            } catch (const platform::runtime::Error&) {
            }
        }
    }
}
