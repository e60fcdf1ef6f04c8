// Frames of the game browser's strip gliding over 27 captioned thumbnails: the strip moves, the widgets' draw
// pass runs and the stage is drawn. Once every thumbnail and caption has been drawn, a frame re-rasterises no
// text or shape and uploads no texture (the benchmark fails if it does); its cost is compared with a plain GL
// loop drawing the same textured quads (the goal is at most 1.5).

#include "app/Builder.h"
#include "app/Config.h"
#include "components/Component.h"
#include "components/Style.h"
#include "platform/display/GlFramebuffer.h"
#include "platform/display/GlProgram.h"
#include "platform/display/GlTexture.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Lib.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "support/RatioMain.h"
#include "support/service/PackageWriter.h"
#include "ui/playgames/PlayGamesScreen.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace platform::display;
using Json = platform::runtime::Json::Value;
using ui::playgames::PlayGamesPage;
using ui::playgames::PlayGamesScreen;

namespace {

constexpr int WIDTH = 960;
constexpr int HEIGHT = 640;
// Three pages of nine. BM_StripGlide checks the screen against this count, and BM_PlainQuads makes
// one caption texture per game.
constexpr int GAMES = 27;

HeadlessGlContext* glContext()
{
    // Made on the first call and kept until the program ends, so both benchmarks draw in the same
    // context. A null result is kept too and not tried again.
    static std::unique_ptr<HeadlessGlContext> context = [] {
        // The final 0 leaves a driver already set in the environment as it is.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return HeadlessGlContext::create();
    }();
    return context.get();
}

// The configuration (a service nobody answers: the pages are fed below) and the placeholder picture.
void fillPackage(servicetest::PackageWriter& writer)
{
    std::ifstream in(QUARVEL_PLUG_PNG, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    writer.file("assets/images/plug.png", bytes.str());
    writer.file(app::Config::FILE, "<config><servicesURL>http://127.0.0.1:1</servicesURL><assetURL>"
                                   "http://127.0.0.1:1</assetURL></config>");
}

// Nine games a page, as the service lists them.
Json pageReply(int page)
{
    Json list = Json::array();
    for (int i = 0; i < 9; ++i) {
        // Ids run on across the pages: page 0 gives 1 to 9, and page 2 ends at 2 * 9 + 8 + 1 = 27.
        const int id = page * 9 + i + 1;
        Json game;
        game["id"] = id;
        game["name"] = "Game " + std::to_string(id);
        game["username"] = "maker";
        game["user_id"] = 7;
        game["has_screenshot"] = false;
        list.push_back(Json{{"game", game}});
    }
    return list;
}

// One gliding frame: the strip's own step, the draw pass, the stage drawn.
void glideFrame(PlayGamesScreen& screen, platform::events::Event& frameEvent, Renderer& renderer, Stage& stage)
{
    // A velocity of 0 means the last push has died down. At the right end the strip goes back to
    // its start; anywhere else it is pushed on from where it stopped, so one pass takes several
    // pushes.
    if (screen.velocity == 0) {
        if (screen.x() <= WIDTH - screen.get_loadedWidth()) screen.setX(-screen.margin);
        screen.velocity = -80;
    }
    screen.tick(frameEvent);
    components::Component::drawAll();
    renderer.renderStage(stage, WIDTH, HEIGHT);
    // Waits for the GPU, so that the frame's time holds its drawing and not just the queueing of
    // commands. The plain loop does the same.
    glFinish();
}

void BM_StripGlide(benchmark::State& state)
{
    if (!glContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    components::Style::setStyle("nord-dark");
    servicetest::PackageWriter package;
    fillPackage(package);
    package.install();
    // The config is one of the package's files, so the package is installed first.
    app::Config::create()->load();
    app::Builder::WIDTH = WIDTH;
    app::Builder::HEIGHT = HEIGHT;
    auto stage = Stage::create(WIDTH, HEIGHT);
    stage->setColor(0x2E3440);
    auto root = Lib::attachRoot(stage);
    auto screen = PlayGamesScreen::create(false);
    root->addChild(screen);
    for (size_t p = 0; p < screen->pages.size(); ++p) {
        screen->pages[p]->gameClient->cleanup();
        // Each page gets its answer handed straight to its handler, so the strip fills without any
        // network traffic.
        server::RESTClientEvent reply(server::RESTClientEvent::SUCCESS, pageReply(int(p)));
        screen->pages[p]->gotPage(reply);
    }
    // With fewer games the strip would have less to draw than the plain loop, and the ratio would
    // compare unequal work.
    if (screen->totalCount() != GAMES) {
        state.SkipWithError("the pages did not take their games");
        return;
    }
    platform::events::Event frameEvent(platform::events::Event::ENTER_FRAME);
    Renderer renderer;
    // One glide over the whole strip draws every thumbnail and caption once.
    screen->setX(-screen->margin);
    screen->velocity = 0;
    // Steps of 200 are narrower than the 960 wide stage, so no part of the strip is jumped over.
    // The cap of 2000 ends the loop should the strip never reach its end.
    for (int i = 0; i < 2000 && !(screen->x() <= WIDTH - screen->get_loadedWidth()); ++i) {
        // The clamp lands the strip exactly on its right end, which is drawn before the loop
        // condition stops the loop.
        screen->setX(std::max(double(WIDTH - screen->get_loadedWidth()), screen->x() - 200));
        components::Component::drawAll();
        renderer.renderStage(*stage, WIDTH, HEIGHT);
    }
    screen->setX(-screen->margin);
    // Lets the warm-up's GPU work finish before timing starts; the reset then makes the counters
    // cover timed frames only.
    glFinish();
    renderer.resetStats();
    for (auto _ : state) glideFrame(*screen, frameEvent, renderer, *stage);
    const RenderStats& s = renderer.stats();
    const double frames = double(state.iterations());
    state.counters["quadsPerFrame"] = double(s.quads) / frames;
    state.counters["drawCallsPerFrame"] = double(s.drawCalls) / frames;
    // These two are totals, not averages: a single upload in a long run must still show, and it
    // fails the benchmark below.
    state.counters["rasterizations"] = double(s.rasterizations);
    state.counters["textureUploads"] = double(s.textureUploads);
    if (s.rasterizations || s.textureUploads) state.SkipWithError("a gliding frame re-rasterised or uploaded");
    // The benchmark library may call this function several times while it settles the iteration
    // count, so the screen, the current Lib and the config are taken down for the next call to
    // build anew.
    root->removeChild(screen);
    Lib::setCurrent(nullptr);
    app::Config::reset();
}
BENCHMARK(BM_StripGlide)->Unit(benchmark::kMillisecond);

// Builds a quad without a vertex buffer: vertex ids 0 to 3 give the corners (0,0), (1,0), (0,1)
// and (1,1), in triangle strip order. u_rect is x, y, width and height in pixels; with a width of
// 960, x = 480 maps to 0 in clip space.
const char* QUAD_VERTEX = R"(#version 330 core
uniform vec4 u_rect;
uniform vec2 u_size;
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = u_rect.xy + corner * u_rect.zw;
    gl_Position = vec4(p / u_size * 2.0 - 1.0, 0.0, 1.0);
    v_uv = corner;
}
)";
// Alpha scales all four channels, which keeps the colour premultiplied as the GL_ONE blend factor
// expects.
const char* QUAD_FRAGMENT = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
uniform float u_alpha;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv) * u_alpha; }
)";

// The same quads drawn by hand: per page its dark band, per game its thumbnail and its caption, then the end
// band, each quad with its own texture, at the strip's position of the frame.
void BM_PlainQuads(benchmark::State& state)
{
    if (!glContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    GlProgram program;
    if (!program.build("plain quads", QUAD_VERTEX, QUAD_FRAGMENT)) {
        state.SkipWithError("shader");
        return;
    }
    auto texture = [](int w, int h, uint32_t argb) {
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), argb);
        auto t = std::make_unique<GlTexture>();
        t->upload(pixels.data(), w, h, w);
        return t;
    };
    auto band = texture(4, 4, 0xFF000000);
    auto thumb = texture(300, 300, 0xFF3A404C);
    std::vector<std::unique_ptr<GlTexture>> captions;
    // Captions get a texture each, while all thumbnails share one.
    for (int i = 0; i < GAMES; ++i) captions.push_back(texture(90, 14, 0xFFD8DEE9));
    GlFramebuffer target;
    target.ensureSize(WIDTH, HEIGHT);
    program.use();
    // glUniform calls act on the program in use, so use() comes first. The values stay with the
    // program and need setting only once.
    glUniform2f(program.uniform("u_size"), WIDTH, HEIGHT);
    glUniform1i(program.uniform("u_tex"), 0);
    const GLint rect = program.uniform("u_rect");
    const GLint alpha = program.uniform("u_alpha");
    // A core profile context draws nothing without a bound vertex array, even when the shader
    // reads no attributes.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    // A game takes 384 + 128 = 512 pixels and nine make a page of 4608. The strip is 27 * 512 +
    // 128 = 13952 long, so x stops at 960 - 13952 = -12992.
    const int pad = 128, thumbSize = 384, pageWidth = 4608, loaded = GAMES * 512 + 128;
    double x = -60, velocity = 0;
    for (auto _ : state) {
        // The same motion as the strip's. A push from -80 covers about 1598 pixels in 131 frames,
        // so the ninth push reaches the end.
        if (velocity == 0) {
            if (x <= WIDTH - loaded) x = -60;
            velocity = -80;
        }
        x += velocity;
        if (x < WIDTH - loaded) {
            x = WIDTH - loaded;
            velocity = 0;
        } else {
            velocity *= 0.95;
            // Without this cut-off the shrinking velocity would hold the strip almost still for
            // many frames before the next push.
            if (std::abs(velocity) < 0.1) velocity = 0;
        }
        target.bind();
        glClearColor(0.18f, 0.2f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program.use();
        glBindVertexArray(vao);
        // Every quad is submitted in every frame, in view or not: 3 bands, 27 thumbnails, 27
        // captions and the end band make 58 draw calls.
        for (int p = 0; p < 3; ++p) {
            band->bind(0);
            glUniform1f(alpha, 0.45f);
            glUniform4f(rect, float(x + p * pageWidth), 0, float(pageWidth), 650);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            for (int i = 0; i < 9; ++i) {
                const float gx = float(x + p * pageWidth + pad + i * (thumbSize + pad));
                thumb->bind(0);
                // Undoes the band's 0.45; the caption below relies on this value as well.
                glUniform1f(alpha, 1);
                glUniform4f(rect, gx, float(pad), float(thumbSize), float(thumbSize));
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                captions[size_t(p * 9 + i)]->bind(0);
                glUniform4f(rect, gx, float(pad + thumbSize), 115, 18);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
        }
        band->bind(0);
        glUniform1f(alpha, 0.45f);
        glUniform4f(rect, float(x + 3 * pageWidth), 0, 200, float(HEIGHT));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
    }
    glDeleteVertexArrays(1, &vao);
}
BENCHMARK(BM_PlainQuads)->Unit(benchmark::kMillisecond);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_StripGlide", "BM_PlainQuads"}})
