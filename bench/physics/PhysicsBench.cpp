// Steps the same scenes through the physics layer and through plain Chipmunk calls in one run and reports
// the time of each and their ratio (layer / plain). The plain side sets up the same gravity, sleeping,
// iterations, densities and friction, and integrates velocities with the same drag law in a plain velocity
// function, so both sides simulate the very same motion and the ratio is the layer's own cost.

#include "platform/physics/Body.h"
#include "platform/physics/Circle.h"
#include "platform/physics/InteractionListener.h"
#include "platform/physics/Polygon.h"
#include "platform/physics/Space.h"

#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace platform::physics;
using Clock = std::chrono::steady_clock;

constexpr double DT = 1.0 / 30.0;
constexpr double GRAVITY = 300.0;
constexpr double DRAG = 0.015;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// --- the plain library ---

// v <- v * (1 - drag * dt) + (g + f / m) * dt, the world drag law, written against the public calls.
void dragVelocity(cpBody* body, cpVect gravity, cpFloat, cpFloat dt)
{
    double keep = 1.0 - DRAG * dt;
    cpBodyUpdateVelocity(body, gravity, keep, dt);
}

struct RawScene {
    cpSpace* space = cpSpaceNew();
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;

    RawScene()
    {
        cpSpaceSetGravity(space, cpv(0, GRAVITY));
        cpSpaceSetIterations(space, Space::DEFAULT_ITERATIONS);
        cpSpaceSetSleepTimeThreshold(space, Space::DEFAULT_SLEEP_TIME);
    }
    ~RawScene()
    {
        for (cpShape* s : shapes) {
            cpSpaceRemoveShape(space, s);
            cpShapeFree(s);
        }
        for (cpBody* b : bodies) {
            cpSpaceRemoveBody(space, b);
            cpBodyFree(b);
        }
        cpSpaceFree(space);
    }
    cpBody* body(bool dynamic, cpVect pos)
    {
        cpBody* b = dynamic ? cpBodyNew(0, 0) : cpBodyNewStatic();
        cpBodySetVelocityUpdateFunc(b, &dragVelocity);
        cpBodySetPosition(b, pos);
        cpSpaceAddBody(space, b);
        bodies.push_back(b);
        return b;
    }
    void add(cpShape* s)
    {
        cpShapeSetFriction(s, 1.0);
        cpShapeSetDensity(s, 1.0);
        cpSpaceAddShape(space, s);
        shapes.push_back(s);
    }
    // The corners in the order the layer's box lists them, so both sides build the very same shape.
    void box(bool dynamic, cpVect pos, double w, double h)
    {
        cpVect corners[] = {cpv(-w / 2, -h / 2), cpv(w / 2, -h / 2), cpv(w / 2, h / 2), cpv(-w / 2, h / 2)};
        add(cpPolyShapeNew(body(dynamic, pos), 4, corners, cpTransformIdentity, 0));
    }
    double checksum() const
    {
        double sum = 0;
        for (cpBody* b : bodies) sum += cpBodyGetPosition(b).x * 3 + cpBodyGetPosition(b).y;
        return sum;
    }
    void circle(cpVect pos, double r) { add(cpCircleShapeNew(body(true, pos), r, cpvzero)); }
};

// --- the layer ---

struct LayerScene {
    std::shared_ptr<Space> space = Space::create(Vec2(0, GRAVITY));
    std::vector<std::shared_ptr<Body>> bodies;
    std::shared_ptr<Material> material = Material::create(0, 1, 2, 1, 0.001);

    LayerScene()
    {
        space->setWorldLinearDrag(DRAG);
        space->setWorldAngularDrag(DRAG);
    }
    std::shared_ptr<Body> box(bool dynamic, Vec2 pos, double w, double h)
    {
        auto b = Body::create(dynamic ? BodyType::DYNAMIC : BodyType::STATIC, pos);
        b->addShape(Polygon::box(w, h, material));
        b->setSpace(space.get());
        bodies.push_back(b);
        return b;
    }
    double checksum() const
    {
        double sum = 0;
        for (const auto& b : bodies) sum += b->position().x * 3 + b->position().y;
        return sum;
    }
    std::shared_ptr<Body> circle(Vec2 pos, double r)
    {
        auto b = Body::create(BodyType::DYNAMIC, pos);
        b->addShape(Circle::create(r, Vec2(), material));
        b->setSpace(space.get());
        bodies.push_back(b);
        return b;
    }
};

// A pyramid of 20 rows (210 boxes) on the ground.
template <typename Scene> void buildPyramid(Scene& scene)
{
    scene.box(false, {0, 10}, 2000, 20);
    const int rows = 20;
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i <= row; ++i)
            scene.box(true, {(i - row / 2.0) * 21.0, -10.5 - (rows - 1 - row) * 21.0}, 20, 20);
}

// A bowl of three static walls and 2,000 circles and boxes dropped into it from a grid.
template <typename Scene> void buildBowl(Scene& scene)
{
    scene.box(false, {0, 20}, 1200, 40);
    scene.box(false, {-620, -600}, 40, 1280);
    scene.box(false, {620, -600}, 40, 1280);
    for (int i = 0; i < 2000; ++i) {
        double x = -580 + (i % 50) * 23.0 + (i / 50 % 2) * 5.0;
        double y = -20 - (i / 50) * 23.0;
        if (i % 2)
            scene.circle({x, y}, 5 + (i % 3));
        else
            scene.box(true, {x, y}, 9 + (i % 4), 9);
    }
}

void reportRatio(benchmark::State& state, double raw, double ours, int iterations)
{
    state.counters["raw_ms"] = raw * 1000.0 / iterations;
    state.counters["ours_ms"] = ours * 1000.0 / iterations;
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
}

void BM_Pyramid600Steps(benchmark::State& state)
{
    double raw = 0, ours = 0;
    int n = 0;
    double rawSum = 0, oursSum = 0;
    auto runRaw = [&] {
        RawScene scene;
        buildPyramid(scene);
        auto t = Clock::now();
        for (int i = 0; i < 600; ++i) cpSpaceStep(scene.space, DT);
        double took = seconds(t);
        rawSum = scene.checksum();
        return took;
    };
    auto runOurs = [&] {
        LayerScene scene;
        buildPyramid(scene);
        auto t = Clock::now();
        for (int i = 0; i < 600; ++i) scene.space->step(DT);
        double took = seconds(t);
        oursSum = scene.checksum();
        return took;
    };
    for (auto _ : state) {
        // Alternate which side runs first, so neither always meets a warm or a cold machine.
        double took;
        if (n % 2) {
            took = runOurs();
            raw += runRaw();
        } else {
            raw += runRaw();
            took = runOurs();
        }
        ours += took;
        state.SetIterationTime(took);
        ++n;
    }
    // 1 when both sides ended with the same positions to the last bit.
    state.counters["same_motion"] = rawSum == oursSum ? 1 : 0;
    reportRatio(state, raw, ours, n);
}
BENCHMARK(BM_Pyramid600Steps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Bowl2000(benchmark::State& state)
{
    const int listeners = static_cast<int>(state.range(0));
    const int steps = 300;
    double raw = 0, ours = 0;
    int n = 0;
    long begins = 0;
    double rawSum = 0, oursSum = 0;
    auto runRaw = [&] {
        RawScene scene;
        buildBowl(scene);
        auto t = Clock::now();
        for (int i = 0; i < steps; ++i) cpSpaceStep(scene.space, DT);
        double took = seconds(t);
        rawSum = scene.checksum();
        return took;
    };
    auto runOurs = [&] {
        double took;
        {
            LayerScene scene;
            buildBowl(scene);
            auto bowl = CbType::create();
            std::vector<std::shared_ptr<CbType>> kinds;
            for (int k = 0; k < 50; ++k) kinds.push_back(CbType::create());
            for (int k = 0; k < 3; ++k) scene.bodies[k]->cbTypes().add(bowl);
            for (std::size_t k = 3; k < scene.bodies.size(); ++k) scene.bodies[k]->cbTypes().add(kinds[k % 50]);
            for (int k = 0; k < listeners; ++k)
                scene.space->addListener(
                    InteractionListener::create(CbEvent::BEGIN, InteractionType::ANY, kinds[k], bowl,
                                                [&begins](const InteractionCallback&) { ++begins; }));
            auto t = Clock::now();
            for (int i = 0; i < steps; ++i) scene.space->step(DT);
            took = seconds(t);
            oursSum = scene.checksum();
        }
        return took;
    };
    for (auto _ : state) {
        double took;
        if (n % 2) {
            took = runOurs();
            raw += runRaw();
        } else {
            raw += runRaw();
            took = runOurs();
        }
        ours += took;
        state.SetIterationTime(took);
        ++n;
    }
    benchmark::DoNotOptimize(begins);
    state.counters["begins"] = static_cast<double>(begins) / std::max(1, n);
    state.counters["same_motion"] = rawSum == oursSum ? 1 : 0;
    reportRatio(state, raw, ours, n);
}
// The argument is the number of interaction listeners in the layer's space.
BENCHMARK(BM_Bowl2000)->Arg(0)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
