// Rendering costs. A level frame: 5,000 tile entities of 20 classes in four foreground and three parallax
// background layers, scrolled every frame, placed by the render surface and drawn headless, against the same
// quads as one hand-written instanced draw with one offset per layer (goal: at most 1.25). The surface's
// placement alone must cost the same at 500 and 5,000 entities, since it moves containers, never tiles. The
// spatial hash: view-sized queries in a level of 100 view areas, candidates filtered by the exact overlap test,
// against a brute-force scan computing each entity's bounds the same way (goal: at most 0.25 at 5,000).

#include "platform/display/GlFramebuffer.h"
#include "platform/display/GlProgram.h"
#include "platform/display/GlTexture.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "render/LevelFixtures.h"
#include "render/TileRenderSurface.h"
#include "support/RatioMain.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

using namespace platform::display;
using game::ILevel;
using leveltest::FixtureClass;
using leveltest::FixtureEntity;
using platform::geom::Rectangle;

namespace {

constexpr int WIDTH = 960;
constexpr int HEIGHT = 640;
constexpr int CLASSES = 20;
constexpr int TILE = 24;
// Together the two layer counts make 7, a number written out in the raw benchmark's shader array,
// its 14 offset floats and its uniform upload. Change them together.
constexpr int FG_LAYERS = 4;
constexpr int BG_LAYERS = 3;

// Creates the context on the first call and keeps it for the whole run. A failed creation is
// remembered too, so callers test for null and skip their benchmark.
HeadlessGlContext* glContext()
{
    static std::unique_ptr<HeadlessGlContext> context = [] {
        // Must be set before the context is created. The final 0 leaves a driver already chosen in
        // the environment in force.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return HeadlessGlContext::create();
    }();
    return context.get();
}

// An opaque ARGB colour for each class. Over 0..19 red runs from 40 to 230 and green from 200 down
// to 48, so neither spills out of its byte; class 0 gives 0xFF28C85A.
uint32_t classColour(int c)
{
    return 0xFF000000u | uint32_t(40 + c * 10) << 16 | uint32_t(200 - c * 8) << 8 | 90u;
}

// A world with one level, 20 classes and `count` entities spread over the layers; classes 0..11 are foreground
// (three per game layer), 12..19 background (layers 1, 2, 3).
struct LevelScene {
    // The world keeps the address of this scene's own level, so a scene must stay where it was
    // built and not be copied or moved.
    explicit LevelScene(int count)
    {
        world.level = &level;
        surface = render::TileRenderSurface::create();
        for (int c = 0; c < CLASSES; ++c) {
            // Classes 0..2 land on layer 1 and 9..11 on layer 4; the background classes cycle, 12
            // on layer 1, 13 on 2, 14 on 3, 15 on 1 again.
            int layer = c < 12 ? 1 + c / 3 : 1 + (c - 12) % BG_LAYERS;
            classes.push_back(
                std::make_unique<FixtureClass>(c + 1, leveltest::solidImage(TILE, TILE, classColour(c)), layer));
        }
        for (int i = 0; i < count; ++i) {
            int c = i % CLASSES;
            // Spreads the tiles over twice the view's width but only one view height: y is at most
            // 615, so a 24-pixel tile ends within 640. The raw benchmark repeats both formulas to
            // draw the same quads.
            double x = (i * 37) % (WIDTH * 2);
            double y = (i * 53) % (HEIGHT - TILE);
            auto e = std::make_shared<FixtureEntity>(i + 1, classes[size_t(c)].get(), x, y);
            entities.push_back(e);
            if (c < 12) {
                surface->insert(*e, ILevel::MAP_FG, true);
            } else {
                level.bgEntities.set(e->name, e);
                surface->insert(*e, ILevel::MAP_BG, true);
            }
        }
        // The raw benchmark's background factors of 40, 60 and 80 percent start from this value,
        // so the two must change together.
        surface->parallax = 40;
    }
    // Moves the view one pixel further in both directions each frame, wrapping after 400
    // horizontally and 40 vertically: frame 399 scrolls to (-399, -39), frame 400 back to (0, 0).
    void scroll(int frame)
    {
        surface->scroll = math::Vector2D(-(frame % 400), -(frame % 40));
        surface->render();
    }

    leveltest::FixtureWorld world{WIDTH, HEIGHT};
    leveltest::FixtureLevel level;
    std::vector<std::unique_ptr<FixtureClass>> classes;
    // The surface is handed plain references on insertion; this list holds the entities for as
    // long as the scene lasts.
    std::vector<std::shared_ptr<FixtureEntity>> entities;
    std::shared_ptr<render::TileRenderSurface> surface;
};

void BM_LevelFrame(benchmark::State& state)
{
    if (!glContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    LevelScene scene(5000);
    auto stage = Stage::create(WIDTH, HEIGHT);
    stage->setColor(0);
    stage->addChild(scene.surface);
    Renderer renderer;
    // One frame is drawn before timing, so first-use work stays out of the measurement. The
    // counters are then reset, so that the draw call average covers timed frames only.
    renderer.renderStage(*stage, WIDTH, HEIGHT);
    glFinish();
    renderer.resetStats();
    int frame = 0;
    for (auto _ : state) {
        scene.scroll(++frame);
        renderer.renderStage(*stage, WIDTH, HEIGHT);
        // Waits until the drawing is complete; otherwise the loop would time little more than the
        // issuing of commands. The raw side does the same.
        glFinish();
    }
    state.counters["drawCallsPerFrame"] =
        benchmark::Counter(double(renderer.stats().drawCalls) / double(state.iterations()));
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond);

// Builds each quad without a vertex buffer for its corners: vertex ids 0..3 give (0,0), (1,0),
// (0,1) and (1,1), the order a triangle strip needs. The layer picks the scroll offset, then
// pixels are mapped to clip space, where x = 480 of 960 becomes 0.
const char* RAW_VERTEX = R"(#version 330 core
layout(location = 0) in vec4 a_rect;
layout(location = 1) in vec4 a_uv;
layout(location = 2) in float a_layer;
uniform vec2 u_size;
uniform vec2 u_offset[7];
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = a_rect.xy + u_offset[int(a_layer)] + corner * a_rect.zw;
    gl_Position = vec4(p / u_size * 2.0 - 1.0, 0.0, 1.0);
    v_uv = mix(a_uv.xy, a_uv.zw, corner);
}
)";
const char* RAW_FRAGMENT = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv); }
)";

// The hand-written baseline: everything is uploaded once, and a frame only recomputes seven
// offsets and issues one draw.
void BM_LevelFrameRawInstanced(benchmark::State& state)
{
    if (!glContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    GlProgram program;
    if (!program.build("raw", RAW_VERTEX, RAW_FRAGMENT)) {
        state.SkipWithError("shader");
        return;
    }
    // The 20 class pictures side by side in one texture.
    const int atlasW = TILE * CLASSES;
    std::vector<uint32_t> pixels(size_t(atlasW * TILE));
    // Each class fills a 24-pixel-wide block of the 480-pixel row; class 3 covers columns 72 to
    // 95.
    for (int c = 0; c < CLASSES; ++c)
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) pixels[size_t(y * atlasW + c * TILE + x)] = classColour(c);
    GlTexture texture;
    texture.upload(pixels.data(), atlasW, TILE, atlasW);
    // Keeps a tile's edge from blending with the neighbouring class's colour in the shared
    // texture.
    texture.setSmoothing(false);
    GlFramebuffer target;
    target.ensureSize(WIDTH, HEIGHT);

    // Nine floats without padding, 36 bytes. The attribute offsets below (0, 16 and 32) depend on
    // this order.
    struct Instance {
        float x, y, w, h, u0, v0, u1, v1, layer;
    };
    std::vector<Instance> instances;
    // Painter's order as the tile map draws them: background layers 1..3, then foreground layers 1..4.
    for (int pass = 0; pass < BG_LAYERS + FG_LAYERS; ++pass) {
        for (int i = 0; i < 5000; ++i) {
            int c = i % CLASSES;
            // Layers count from 0 here, unlike in LevelScene, because the value indexes u_offset:
            // 0..2 are background and 3..6 foreground, so class 12 gets 0 and class 0 gets 3.
            int layer = c < 12 ? BG_LAYERS + c / 3 : (c - 12) % BG_LAYERS;
            // Each pass takes one layer only, which sorts the instances back to front. Instances
            // of a single draw are blended in buffer order, so this order decides what covers
            // what.
            if (layer != pass) continue;
            float u = float(c * TILE) / float(atlasW);
            // The texture range is the class's share of the row: class 5 runs from 120/480 = 0.25
            // to 0.3.
            instances.push_back({float((i * 37) % (WIDTH * 2)), float((i * 53) % (HEIGHT - TILE)), TILE, TILE, u, 0,
                                 u + float(TILE) / float(atlasW), 1, float(layer)});
        }
    }
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), nullptr);
    // A divisor of 1 advances the attribute once per instance, so all four corners of a quad read
    // the same record.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(16));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(32));
    glVertexAttribDivisor(2, 1);
    program.use();
    // Uniforms go to the program in use, so use() has to come first. These two keep their values;
    // only the offsets are sent again each frame.
    glUniform2f(program.uniform("u_size"), WIDTH, HEIGHT);
    glUniform1i(program.uniform("u_tex"), 0);
    int frame = 0;
    float offsets[14] = {};
    for (auto _ : state) {
        ++frame;
        const float sx = -float(frame % 400), sy = -float(frame % 40);
        for (int l = 0; l < BG_LAYERS; ++l) {
            // Farther layers move less: with sx = -100 the three background layers shift by -40,
            // -60 and -80 pixels, while the foreground takes the full -100.
            offsets[2 * l] = sx * (40 + 20 * l) / 100.0f;
            offsets[2 * l + 1] = sy * (40 + 20 * l) / 100.0f;
        }
        for (int l = BG_LAYERS; l < BG_LAYERS + FG_LAYERS; ++l) {
            offsets[2 * l] = sx;
            offsets[2 * l + 1] = sy;
        }
        // Needed in every frame, because the end of the previous one binds framebuffer 0 again.
        target.bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        // Blending for premultiplied alpha. The tiles are opaque, so it leaves their colours
        // unchanged.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program.use();
        glUniform2fv(program.uniform("u_offset"), 7, offsets);
        texture.bind(0);
        glBindVertexArray(vao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(instances.size()));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
    }
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}
BENCHMARK(BM_LevelFrameRawInstanced)->Unit(benchmark::kMillisecond);

// The surface's per-frame placement alone.
void BM_RenderOnly(benchmark::State& state)
{
    // The scene is built before the loop, and no renderer takes part, so only the scrolling and
    // the surface's render() are timed.
    LevelScene scene(int(state.range(0)));
    int frame = 0;
    for (auto _ : state) scene.scroll(++frame);
}
BENCHMARK(BM_RenderOnly)->Arg(500)->Arg(5000);

// A level of 10 x 10 view areas with `count` entities of four sizes.
struct HashScene {
    // Multiplying by large primes scatters the entities over the level without randomness, so both
    // hash benchmarks get identical scenes. The y product still fits an int at 20,000 entities
    // (about 2.09 billion) but would overflow not far above that.
    explicit HashScene(int count)
    {
        const int sizes[] = {16, 32, 64, 160};
        for (int s = 0; s < 4; ++s)
            classes.push_back(
                std::make_unique<FixtureClass>(s + 1, leveltest::solidImage(sizes[s], sizes[s], 0xFF808080), 1 + s));
        for (int i = 0; i < count; ++i) {
            auto e = std::make_shared<FixtureEntity>(i + 1, classes[size_t(i % 4)].get(), (i * 7919) % (WIDTH * 10),
                                                     (i * 104729) % (HEIGHT * 10));
            entities.push_back(e);
            graph.insert(*e, e->cls->gameLayer);
        }
        // Corners stay within the first nine view areas each way, so a query one view in size
        // never reaches past the level's edge.
        for (int q = 0; q < 64; ++q)
            queries.emplace_back((q * 1237) % (WIDTH * 9), (q * 2713) % (HEIGHT * 9), WIDTH, HEIGHT);
    }
    // Edges count as overlapping: a box ending at x = 10 meets one starting there. Both searches
    // share this test, so they agree on such cases.
    static bool overlaps(const Rectangle& a, const Rectangle& b)
    {
        return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
    }
    // Asks the hash for candidates, then keeps those whose exact bounds overlap. Only the first n
    // candidates belong to this query, and only the returned number of entries in found are valid.
    int hashQuery(const Rectangle& rect)
    {
        int n = graph.entitiesForRect(rect, candidates);
        int hits = 0;
        for (int i = 0; i < n; ++i) {
            graph.entityBounds(*candidates[size_t(i)], bounds);
            if (overlaps(bounds, rect)) found[size_t(hits++)] = candidates[size_t(i)];
        }
        return hits;
    }
    int scan(const Rectangle& rect)
    {
        int hits = 0;
        for (const auto& e : entities) {
            // The bounds as the hash computes them.
            math::Vector2D origin = e->get_fastOrigin();
            auto image = e->get_image();
            // Halves and origins are cut to integers separately, before subtracting: a 160-pixel
            // image with its origin at 1000 starts at 920. Rounding differently from the graph
            // could make the comparison in BM_HashQuery fail.
            Rectangle b(platform::runtime::NumberFormat::toInt(origin.x) -
                            platform::runtime::NumberFormat::toInt(image->bounds.width / 2),
                        platform::runtime::NumberFormat::toInt(origin.y) -
                            platform::runtime::NumberFormat::toInt(image->bounds.height / 2),
                        image->bounds.width, image->bounds.height);
            if (overlaps(b, rect)) found[size_t(hits++)] = e.get();
        }
        return hits;
    }

    std::vector<std::unique_ptr<FixtureClass>> classes;
    std::vector<std::shared_ptr<FixtureEntity>> entities;
    render::SceneGraph graph;
    std::vector<Rectangle> queries;
    std::vector<core::IEntity*> candidates;
    // Written by index and never grown, so it needs room for every entity of the largest scene.
    // Raise it along with the benchmark arguments.
    std::vector<core::IEntity*> found = std::vector<core::IEntity*>(20000);
    Rectangle bounds;
};

void BM_HashQuery(benchmark::State& state)
{
    HashScene scene(int(state.range(0)));
    // Once: both ways find the same entities.
    for (const auto& q : scene.queries) {
        // Results are compared as sets, since the two ways may find entities in different orders.
        // The check runs before the loop and costs no measured time.
        int n = scene.hashQuery(q);
        std::set<core::IEntity*> viaHash(scene.found.begin(), scene.found.begin() + n);
        n = scene.scan(q);
        std::set<core::IEntity*> viaScan(scene.found.begin(), scene.found.begin() + n);
        if (viaHash != viaScan) {
            state.SkipWithError("the hash and the scan disagree");
            return;
        }
    }
    size_t q = 0;
    // Cycles through the 64 queries, so the time is an average over many places in the level and
    // not the cost of one lucky spot.
    for (auto _ : state) benchmark::DoNotOptimize(scene.hashQuery(scene.queries[q++ % scene.queries.size()]));
}
BENCHMARK(BM_HashQuery)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_HashBruteForce(benchmark::State& state)
{
    HashScene scene(int(state.range(0)));
    size_t q = 0;
    for (auto _ : state) benchmark::DoNotOptimize(scene.scan(scene.queries[q++ % scene.queries.size()]));
}
BENCHMARK(BM_HashBruteForce)->Arg(1000)->Arg(5000)->Arg(20000);

} // namespace

// In each pair the first benchmark is measured against the second. Names must match the registered
// ones, including the argument after the slash. The BM_RenderOnly pair compares the surface with
// itself at ten times the entities, so a ratio near 1 shows that placement does not grow with
// their number.
QUARVEL_BENCHMARK_RATIOS({{"BM_LevelFrame", "BM_LevelFrameRawInstanced"},
                          {"BM_RenderOnly/5000", "BM_RenderOnly/500"},
                          {"BM_HashQuery/1000", "BM_HashBruteForce/1000"},
                          {"BM_HashQuery/5000", "BM_HashBruteForce/5000"},
                          {"BM_HashQuery/20000", "BM_HashBruteForce/20000"}})
