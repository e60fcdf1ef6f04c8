// Marrowdune's costs, each against the plain libraries doing the same work:
// - from the start to the first drawn frame of level 1 (headless, the manual clock stepped as fast as it goes;
//   closing the game and the window afterwards is not timed, on either side)
//   against parsing every packaged reply with plain nlohmann and decoding every packaged PNG with SDL_image
//   (goal: at most 2), and against a plain program that also opens the same window and GL context, uploads
//   those pictures, builds its shader and shows a frame of them, as the start must before its first frame;
// - 600 processed frames of the busiest level, the throne room (logic, physics, drawing), against its physics
//   step done with a raw Chipmunk space holding the same bodies plus its tiles drawn as one raw instanced GL
//   batch into the same window and shown there (goal: at most 1.5). The tiles are those a frame shows, where
//   it shows them: every tile of the level's tile map (the entities' and the particles' in flight) and the
//   background pictures, which the level repeats over the whole view. The game runs at the program's frame
//   rate and a processed frame is one of the world's (the loop's frames between them draw nothing).

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "components/Style.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Node.h"
#include "platform/app/Application.h"
#include "platform/assets/Assets.h"
#include "platform/display/GlProgram.h"
#include "platform/display/GlTexture.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/display/Tilemap.h"
#include "platform/net/ExternalInterface.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/storage/SharedObject.h"
#include "render/TileRenderSurface.h"
#include "support/RatioMain.h"
#include "ui/KeyHandler.h"
#include "util/TagRegistry.h"

#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>
#include <epoxy/gl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int WIDTH = 640;
constexpr int HEIGHT = 384;
constexpr int FRAMES = 600;

// One start of the game the way the program starts it, on a headless application.
struct Session {
    Session()
    {
        fs::create_directories(store());
        platform::storage::SharedObject::setFolderOverride(store().string());
        platform::runtime::Random::seed(7);
        app = platform::app::Application::createHeadless(WIDTH, HEIGHT);
        stage = platform::display::Stage::create(WIDTH, HEIGHT);
        // As the program wires it: the controller's frame rate becomes the loop's.
        stage->setFrameRateHandler([this](double fps) { app->setFrameRate(fps); });
        app->setLoopClient(stage.get());
        platform::assets::Assets::setRootPath(std::string(QUARVEL_PACKAGE_DIR) + "/");
    }
    ~Session()
    {
        using app::Builder;
        if (builder && builder->parent()) builder->parent()->removeChild(builder);
        builder.reset();
        game::World::releaseInstance();
        // A new program run starts with no class names taken.
        util::TagRegistry::get_instance()->eClasses = {};
        util::TagRegistry::get_instance()->animations = {};
        game::Level::globals = game::Level::Globals();
        logic::Node::cleanupAll();
        Builder::mode = 0;
        Builder::live = Builder::playOnly = Builder::bundled = Builder::embedded = Builder::startupComplete = false;
        Builder::gameId = 0;
        Builder::grid.reset();
        app::Grid::set_size(0);
        ui::KeyHandler::resetAll();
        app::Config::reset();
        assets::AssetLoader::resetShared();
        components::Style::resetToInitial();
        platform::net::ExternalInterface::reset();
        app->setLoopClient(nullptr);
        stage.reset();
        app.reset();
    }
    static fs::path store() { return fs::temp_directory_path() / "quarvel_marrowdune_bench"; }

    bool loaded() const
    {
        if (!game::World::exists()) return false;
        auto level = game::World::get_instance()->get_currentLevel();
        return level && level->get_loaded();
    }
    // Starts the controller and steps until level 1 has built its entities.
    bool start()
    {
        builder = app::Builder::create();
        stage->addChild(builder);
        for (int i = 0; i < 2000 && !loaded(); ++i) app->step(20);
        return loaded();
    }
    // Steps the manual clock frame by frame until the world has processed `count` more frames (its logic,
    // physics and drawing run at the world's own rate; the loop's frames between them change nothing).
    void frames(int count)
    {
        const int end = game::World::frame + count;
        const int64_t interval = std::max<int64_t>(1, int64_t(1000.0 / app->frameRate()));
        while (game::World::frame < end) app->step(interval);
    }
    bool switchTo(const std::string& name)
    {
        auto world = game::World::get_instance();
        for (const auto& level : world->levels)
            if (level->name() == name) world->get_currentLevel()->nextLevel = level;
        for (int i = 0; i < 2000; ++i) {
            if (loaded() && world->get_currentLevel()->name() == name) return true;
            app->step(20);
        }
        return false;
    }

    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<app::Builder> builder;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The packaged files of a kind, read once.
const std::vector<std::string>& packaged(const std::string& suffix)
{
    static std::map<std::string, std::vector<std::string>> files;
    auto& list = files[suffix];
    if (list.empty())
        for (const auto& entry : fs::directory_iterator(fs::path(QUARVEL_PACKAGE_DIR) / "assets")) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                list.push_back(readFile(entry.path()));
        }
    return list;
}

void BM_StartToFirstFrame(benchmark::State& state)
{
    auto quiet = platform::runtime::Log::setSink([](const std::string&) {});
    for (auto _ : state) {
        auto session = std::make_unique<Session>();
        if (!session->start()) {
            state.SkipWithError("level 1 did not load");
            break;
        }
        // Level 1 drawn by the stage's own renderer, as the program's next frame would: its programs and textures
        // are the ones the start made (a renderer of its own would build them all again).
        session->stage->renderer().renderStage(*session->stage, WIDTH, HEIGHT);
        glFinish();
        // Closing the game and its window is not part of the start.
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    platform::runtime::Log::setSink(quiet);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_PlainParseAndDecode(benchmark::State& state)
{
    const auto& replies = packaged(".json");
    const auto& pictures = packaged(".png");
    for (auto _ : state) {
        size_t seen = 0;
        for (const auto& text : replies) seen += nlohmann::ordered_json::parse(text).size();
        for (const auto& png : pictures) {
            SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
            if (surface) seen += size_t(surface->w);
            SDL_FreeSurface(surface);
        }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_PlainParseAndDecode)->Unit(benchmark::kMillisecond);

// What a frame of the throne room shows, taken from the running level: every textured quad its tile map
// draws (the entities' tiles and the live particles', where the game has placed them) and, when the level
// repeats its background, the background's pictures over the whole view as the repeated layer shows them;
// and each entity's body.
struct ThroneScene {
    struct Tile {
        float x, y, w, h;
    };
    struct BodyShape {
        double x, y, w, h;
        bool moves;
    };
    std::vector<Tile> tiles;
    std::vector<BodyShape> bodies;
    double gravity = 0;
    uint32_t background = 0;
};

ThroneScene throneScene(Session& session)
{
    ThroneScene scene;
    auto world = game::World::get_instance();
    scene.gravity = world->gravityY;
    auto level = world->get_currentLevel();
    scene.background = uint32_t(level->bgColor);
    auto* surface = dynamic_cast<render::TileRenderSurface*>(level->get_renderSurface());
    if (surface && surface->get_repeatBG()) {
        // The repeated layer holds the background's pictures at their places and fills the view with them.
        for (const auto& [key, item] : level->bgEntities) {
            auto e = std::dynamic_pointer_cast<core::Entity>(item);
            if (!e || !e->get_entityClass()) continue;
            auto* cls = e->get_entityClass();
            const float w = float(32 * cls->get_cols()), h = float(32 * cls->get_rows());
            const auto at = e->get_origin();
            scene.tiles.push_back({float(at.x) - w / 2, float(at.y) - h / 2, w, h});
        }
    }
    if (surface && surface->tilemap) {
        std::vector<platform::display::TileDrawItem> items;
        surface->tilemap->flatten(items, surface->tilemap->concatenatedMatrix());
        for (const auto& item : items) {
            if (!item.bitmap || item.alpha <= 0) continue;
            const auto box =
                item.matrix.transformRect(platform::geom::Rectangle(0, 0, item.rect.width, item.rect.height));
            scene.tiles.push_back({float(box.x), float(box.y), float(box.width), float(box.height)});
        }
    }
    for (const auto* map : {&level->entities, &level->bgEntities, &level->uiEntities})
        for (const auto& [key, item] : *map) {
            auto e = std::dynamic_pointer_cast<core::Entity>(item);
            if (!e || !e->get_entityClass() || !e->physics) continue;
            auto* cls = e->get_entityClass();
            const double w = 32.0 * cls->get_cols(), h = 32.0 * cls->get_rows();
            const auto at = e->get_origin();
            scene.bodies.push_back({at.x, at.y, w, h, cls->get_moves()});
        }
    (void)session;
    return scene;
}

void BM_ThroneFrames(benchmark::State& state)
{
    auto quiet = platform::runtime::Log::setSink([](const std::string&) {});
    Session session;
    if (!session.start() || !session.switchTo("The Marrow Throne")) {
        platform::runtime::Log::setSink(quiet);
        state.SkipWithError("the throne room did not load");
        return;
    }
    auto& renderer = session.stage->renderer();
    renderer.resetStats();
    for (auto _ : state) {
        session.frames(FRAMES);
        glFinish();
    }
    // What the frames cost the renderer: how many were drawn, their quads and draw calls.
    const auto& stats = renderer.stats();
    const double drawn = double(std::max<uint64_t>(stats.framesDrawn, 1));
    state.counters["framesDrawn"] = double(stats.framesDrawn) / double(state.iterations());
    state.counters["quadsPerFrame"] = double(stats.quads) / drawn;
    state.counters["drawCallsPerFrame"] = double(stats.drawCalls) / drawn;
    state.counters["opaqueQuadsPerFrame"] = double(stats.opaqueQuads) / drawn;
    platform::runtime::Log::setSink(quiet);
}
BENCHMARK(BM_ThroneFrames)->Unit(benchmark::kMillisecond);

const char* RAW_VERTEX = R"(#version 330 core
layout(location = 0) in vec4 a_rect;
uniform vec2 u_size;
uniform vec2 u_offset;
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = a_rect.xy + u_offset + corner * a_rect.zw;
    gl_Position = vec4(p / u_size * 2.0 - 1.0, 0.0, 1.0);
    v_uv = corner;
}
)";
const char* RAW_FRAGMENT = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv); }
)";

void BM_PlainThroneFrames(benchmark::State& state)
{
    ThroneScene scene;
    {
        auto quiet = platform::runtime::Log::setSink([](const std::string&) {});
        Session session;
        const bool ok = session.start() && session.switchTo("The Marrow Throne");
        // Some frames first, so that the particles are in flight as in the measured frames.
        if (ok) session.frames(FRAMES / 2);
        if (ok) scene = throneScene(session);
        platform::runtime::Log::setSink(quiet);
        if (!ok) {
            state.SkipWithError("the throne room did not load");
            return;
        }
    }
    // A context for the raw batch: the same headless application the game draws in.
    auto app = platform::app::Application::createHeadless(WIDTH, HEIGHT);
    cpSpace* space = cpSpaceNew();
    cpSpaceSetGravity(space, cpv(0, scene.gravity * 30)); // the physics world scales the game's gravity by 30
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
    for (const auto& b : scene.bodies) {
        cpBody* body = b.moves ? cpBodyNew(b.w * b.h, cpMomentForBox(b.w * b.h, b.w, b.h)) : cpBodyNewStatic();
        cpBodySetPosition(body, cpv(b.x, b.y));
        if (b.moves) cpSpaceAddBody(space, body);
        cpShape* shape = cpBoxShapeNew(body, b.w, b.h, 0);
        cpSpaceAddShape(space, shape);
        bodies.push_back(body);
        shapes.push_back(shape);
    }
    platform::display::GlProgram program;
    program.build("raw", RAW_VERTEX, RAW_FRAGMENT);
    std::vector<uint32_t> pixels(32 * 32, 0xFF806040u);
    platform::display::GlTexture texture;
    texture.upload(pixels.data(), 32, 32, 32);
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.tiles.size() * sizeof(ThroneScene::Tile)), scene.tiles.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ThroneScene::Tile), nullptr);
    glVertexAttribDivisor(0, 1);
    const float red = float((scene.background >> 16) & 0xFF) / 255.0f;
    const float green = float((scene.background >> 8) & 0xFF) / 255.0f;
    const float blue = float(scene.background & 0xFF) / 255.0f;
    for (auto _ : state) {
        for (int f = 0; f < FRAMES; ++f) {
            cpSpaceStep(space, 1.0 / 30.0);
            // Into the window, shown there, as the program's frames are.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, WIDTH, HEIGHT);
            glClearColor(red, green, blue, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            program.use();
            glUniform2f(program.uniform("u_size"), WIDTH, HEIGHT);
            glUniform2f(program.uniform("u_offset"), 0, 0);
            glUniform1i(program.uniform("u_tex"), 0);
            texture.bind(0);
            glBindVertexArray(vao);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(scene.tiles.size()));
            SDL_GL_SwapWindow(app->window());
        }
        glFinish();
    }
    state.counters["quadsPerFrame"] = double(scene.tiles.size());
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    for (cpShape* s : shapes) {
        cpSpaceRemoveShape(space, s);
        cpShapeFree(s);
    }
    for (cpBody* b : bodies) {
        if (cpSpaceContainsBody(space, b)) cpSpaceRemoveBody(space, b);
        cpBodyFree(b);
    }
    cpSpaceFree(space);
}
BENCHMARK(BM_PlainThroneFrames)->Unit(benchmark::kMillisecond);

const char* PICTURE_VERTEX = R"(#version 330 core
uniform vec4 u_rect;
uniform vec2 u_size;
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4((u_rect.xy + corner * u_rect.zw) / u_size * 2.0 - 1.0, 0.0, 1.0);
    v_uv = corner;
}
)";

// The start done plainly: the window and GL context the program opens, every packaged reply parsed, every
// packaged picture decoded and uploaded as a texture, one shader built and a frame of those pictures drawn into
// the window and shown.
void BM_PlainStartToFirstFrame(benchmark::State& state)
{
    const auto& replies = packaged(".json");
    const auto& pictures = packaged(".png");
    for (auto _ : state) {
        auto app = platform::app::Application::createHeadless(WIDTH, HEIGHT);
        if (!app) {
            state.SkipWithError("no window");
            break;
        }
        size_t seen = 0;
        for (const auto& text : replies) seen += nlohmann::ordered_json::parse(text).size();
        struct Picture {
            GLuint texture;
            int w, h;
        };
        std::vector<Picture> uploaded;
        for (const auto& png : pictures) {
            SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
            if (!decoded) continue;
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(decoded);
            if (!argb) continue;
            Picture picture{0, argb->w, argb->h};
            glGenTextures(1, &picture.texture);
            glBindTexture(GL_TEXTURE_2D, picture.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, argb->pitch / 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, argb->w, argb->h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         argb->pixels);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            SDL_FreeSurface(argb);
            uploaded.push_back(picture);
        }
        {
            platform::display::GlProgram program;
            program.build("plain pictures", PICTURE_VERTEX, RAW_FRAGMENT);
            GLuint vao = 0;
            glGenVertexArrays(1, &vao);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, WIDTH, HEIGHT);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            program.use();
            glUniform2f(program.uniform("u_size"), WIDTH, HEIGHT);
            glUniform1i(program.uniform("u_tex"), 0);
            glBindVertexArray(vao);
            float x = 0;
            for (const auto& picture : uploaded) {
                glBindTexture(GL_TEXTURE_2D, picture.texture);
                glUniform4f(program.uniform("u_rect"), x, 0, float(picture.w), float(picture.h));
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                x = std::fmod(x + 32, float(WIDTH));
            }
            SDL_GL_SwapWindow(app->window());
            glFinish();
            // As on the game's side, what follows the first frame is not timed.
            state.PauseTiming();
            glDeleteVertexArrays(1, &vao);
        }
        for (const auto& picture : uploaded) glDeleteTextures(1, &picture.texture);
        benchmark::DoNotOptimize(seen);
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainStartToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_StartToFirstFrame", "BM_PlainParseAndDecode"},
                          {"BM_StartToFirstFrame", "BM_PlainStartToFirstFrame"},
                          {"BM_ThroneFrames", "BM_PlainThroneFrames"}})
