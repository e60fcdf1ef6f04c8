// Drawing cost of the display list against plain GL. Tiles: 10,000 quads of one tile set drawn through a
// stage and a tile map, against the same quads as one hand-written instanced draw (compare the two times: the
// goal is at most 1.25). Unchanged frame: a stage where nothing changed must neither rasterise nor upload.

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/GlFramebuffer.h"
#include "platform/display/GlProgram.h"
#include "platform/display/Graphics.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Tile.h"
#include "platform/display/Tilemap.h"
#include "platform/display/Tileset.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform::display;
using platform::geom::Rectangle;

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 384;
constexpr int TILES = 10000;
constexpr int TILE = 16;

// Creates one context for the process on the first call and returns null if that fails, so each
// benchmark checks the result before it touches GL.
HeadlessGlContext* glContext()
{
    static std::unique_ptr<HeadlessGlContext> context = [] {
        // The last argument 0 leaves a value already set in the environment alone. The variable
        // has to be set before the context is created, or it would come too late to choose the
        // video driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return HeadlessGlContext::create();
    }();
    return context.get();
}

std::shared_ptr<BitmapData> sheet()
{
    auto data = BitmapData::create(64, 64, true, 0);
    for (int y = 0; y < 64; ++y) {
        // Red grows with x and green with y, and 63 * 4 = 252 still fits in a byte. Pixel (10, 5)
        // becomes 0xFF281400.
        for (int x = 0; x < 64; ++x) data->setPixel32(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8);
    }
    return data;
}

// The same deterministic layout for both paths.
void tilePosition(int i, int& x, int& y, int& id)
{
    // The modulus keeps each 16-pixel tile wholly inside the target. Tile 100 lands at 3700 % 624
    // = 580 and 5300 % 368 = 148, with id 4.
    x = (i * 37) % (WIDTH - TILE);
    y = (i * 53) % (HEIGHT - TILE);
    id = i % 16;
}

void BM_TilesThroughDisplayList(benchmark::State& state)
{
    if (!glContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    auto stage = Stage::create(WIDTH, HEIGHT);
    stage->setColor(0);
    auto set = Tileset::create(sheet());
    // Cuts the sheet into 4 by 4 cells, row by row: rectangle 6 starts at (32, 16). The raw
    // benchmark computes its texture coordinates from the id in the same order, so the two must
    // change together.
    for (int r = 0; r < 16; ++r) set->addRect(Rectangle((r % 4) * TILE, (r / 4) * TILE, TILE, TILE));
    auto map = Tilemap::create(WIDTH, HEIGHT, set, false);
    std::vector<std::shared_ptr<Tile>> tiles;
    for (int i = 0; i < TILES; ++i) {
        int x, y, id;
        tilePosition(i, x, y, id);
        tiles.push_back(map->addTile(Tile::create(id, x, y)));
    }
    stage->addChild(map);
    Renderer renderer;
    // An untimed first frame takes the one-time costs such as texture uploads. The counters are
    // reset after it so that they cover the timed frames only.
    renderer.renderStage(*stage, WIDTH, HEIGHT);
    glFinish();
    renderer.resetStats();
    int frame = 0;
    for (auto _ : state) {
        // One tile moves each frame, so the whole map is walked, batched and drawn again.
        tiles[size_t(frame % TILES)]->setX(double(frame % 7));
        ++frame;
        renderer.renderStage(*stage, WIDTH, HEIGHT);
        // Waits until the GL work is done, so the time covers the drawing and not just the
        // queueing of commands.
        glFinish();
    }
    state.counters["drawCallsPerFrame"] =
        benchmark::Counter(double(renderer.stats().drawCalls) / double(state.iterations()));
}
BENCHMARK(BM_TilesThroughDisplayList)->Unit(benchmark::kMillisecond);

// Draws a quad without a vertex buffer for its corners: vertex ids 0 to 3 give (0,0), (1,0), (0,1)
// and (1,1), the order a triangle strip needs. Pixels are then mapped to -1..1, so x = 320 on a
// 640-wide target becomes 0.
const char* RAW_VERTEX = R"(#version 330 core
layout(location = 0) in vec4 a_rect;
layout(location = 1) in vec4 a_uv;
uniform vec2 u_size;
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = a_rect.xy + corner * a_rect.zw;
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

void BM_TilesRawInstanced(benchmark::State& state)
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
    auto data = sheet();
    std::vector<uint32_t> pixels(data->data(), data->data() + 64 * 64);
    GlTexture texture;
    texture.upload(pixels.data(), 64, 64, 64);
    texture.setSmoothing(false);
    GlFramebuffer target;
    target.ensureSize(WIDTH, HEIGHT);

    // Eight packed floats, 32 bytes: the first four feed a_rect and the last four a_uv. The
    // attribute pointers below depend on this order and size.
    struct Instance {
        float x, y, w, h, u0, v0, u1, v1;
    };
    std::vector<Instance> instances;
    for (int i = 0; i < TILES; ++i) {
        int x, y, id;
        tilePosition(i, x, y, id);
        // The id picks the cell: id 6 is column 2, row 1, so u = 32 / 64 = 0.5 and v = 16 / 64 =
        // 0.25, and the cell ends at 0.75 and 0.5.
        float u = float((id % 4) * TILE) / 64.0f;
        float v = float((id / 4) * TILE) / 64.0f;
        instances.push_back({float(x), float(y), TILE, TILE, u, v, u + TILE / 64.0f, v + TILE / 64.0f});
    }
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), nullptr);
    // A divisor of 1 moves to the next entry once per instance. With the default 0 the four
    // corners of a quad would each read a different tile's data.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    // The offset 16 skips the four floats of x, y, w and h.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(16));
    glVertexAttribDivisor(1, 1);
    // glUniform calls act on the program in use, so it has to be bound before the two uniforms are
    // set.
    program.use();
    glUniform2f(program.uniform("u_size"), WIDTH, HEIGHT);
    glUniform1i(program.uniform("u_tex"), 0);
    int frame = 0;
    for (auto _ : state) {
        // Moves the same tile to the same x as the display list benchmark does in this frame, so
        // both draw the same picture.
        instances[size_t(frame % TILES)].x = float(frame % 7);
        ++frame;
        target.bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        // The blend mode for colours already multiplied by their alpha. The sheet is fully opaque,
        // so its values are the same either way.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program.use();
        texture.bind(0);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Sends all the instances again, 10,000 * 32 = 320,000 bytes, although one changed.
        // Replacing the whole store also lets the driver hand out new memory instead of waiting
        // for the old one.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(),
                     GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, TILES);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
    }
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}
BENCHMARK(BM_TilesRawInstanced)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state)
{
    if (!glContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    auto stage = Stage::create(WIDTH, HEIGHT);
    for (int i = 0; i < 200; ++i) {
        auto s = Sprite::create();
        s->graphics()->beginFill(0x102030u * uint32_t(i % 7));
        s->graphics()->drawRoundRect(0, 0, 30, 20, 6);
        s->setX((i * 29) % WIDTH);
        s->setY((i * 17) % HEIGHT);
        // sheet() makes new bitmap data on each call, so the 200 bitmaps do not share one source.
        auto bmp = Bitmap::create(sheet());
        bmp->setX(4);
        s->addChild(bmp);
        stage->addChild(s);
    }
    Renderer renderer;
    // Draws and uploads everything once, so the timed calls start from a stage that is already up
    // to date.
    renderer.renderStage(*stage, WIDTH, HEIGHT);
    renderer.resetStats();
    for (auto _ : state) benchmark::DoNotOptimize(renderer.renderStage(*stage, WIDTH, HEIGHT));
    const RenderStats& s = renderer.stats();
    state.counters["framesDrawn"] = double(s.framesDrawn);
    state.counters["rasterizations"] = double(s.rasterizations);
    state.counters["textureUploads"] = double(s.textureUploads);
    // Makes the benchmark a check as well: a single drawn frame, rasterisation or upload in the
    // loop reports an error.
    if (s.framesDrawn || s.rasterizations || s.textureUploads) state.SkipWithError("an unchanged frame did work");
}
BENCHMARK(BM_UnchangedFrame);

} // namespace
