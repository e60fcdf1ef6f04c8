// An exported game's loading: 200 packaged service replies answered through RESTClient and 50 packaged sprite
// sheets through AssetLoader, against reading the same files with plain stdio and handing them to the same JSON
// parser and PNG decoder; the two halves are also measured apart. Log lines are formatted as usual and dropped
// (the console would dominate). Both sides keep the decoded sheets until the next round, as a loaded game keeps
// them: decoding into memory just freed is several times faster than into fresh pages, and would measure that.
#include "../support/RatioMain.h"
#include "app/Builder.h"
#include "app/Config.h"
#include "assets/AssetLoader.h"
#include "game/IWorld.h"
#include "model/User.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"
#include "platform/events/Event.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Md5.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::assets::Assets;

namespace {

// A full round therefore expects 250 answers, the total BM_PackagedGame checks against.
constexpr int REPLIES = 200;
constexpr int SHEETS = 50;
// The .invalid top-level domain is reserved and never resolves, so no real server can answer for a
// reply that isn't found in the package. The same string goes into the config and into the hashed
// reply names, so the two must stay equal.
const std::string BASE = "http://service.invalid";

// The least world the client and loader can run in: a fresh user, no level and an empty view.
// Constructing it makes it the current world, so it has to outlive every request; Package holds it
// for that reason.
class BenchWorld : public game::IWorld {
public:
    BenchWorld()
    {
        user = std::make_shared<model::User>();
        set_current(this);
    }
    game::ILevel* get_level() const override { return nullptr; }
    int get_viewWidth() const override { return 0; }
    int get_viewHeight() const override { return 0; }
};

// The name is the MD5 of the whole source string, so one changed character, even in a URL's query,
// gives another file. The result is relative to the package root; the plain benchmarks put the
// root in front themselves.
std::string packaged(const std::string& source, const std::string& suffix)
{
    return "assets/" + platform::runtime::Md5::hex(source) + suffix;
}

// Binary mode keeps PNG bytes as they are. The stream is a temporary, closed at the end of its
// statement, so the file is complete when this returns.
void write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The package: entity lists of 200 levels and the sheets of 50 classes, under their packaged names.
struct Package {
    fs::path root;
    std::vector<int> levels;
    // The paths the loader is asked for; sheetFiles holds the hashed names of the same sheets, in
    // the same order, for the plain reads.
    std::vector<std::string> sheetPaths;
    std::vector<std::string> replyFiles, sheetFiles;
    // Members are built before the constructor's body runs, so this world is already current when
    // the config loads.
    BenchWorld world;

    Package()
    {
        // The process id keeps two runs at the same time out of each other's directory, which the
        // destructor deletes whole.
        root = fs::temp_directory_path() / ("quarvel-bench-package-" + std::to_string(::getpid()));
        write(root / "assets/config/config.txt",
              "<config><servicesURL>" + BASE + "</servicesURL><assetURL>" + BASE + "</assetURL></config>");
        for (int i = 0; i < REPLIES; ++i) {
            // Levels run from 100 to 299. With eight entities each, ids never meet: level 100 has
            // 1000 to 1007, level 101 starts at 1010.
            int level = 100 + i;
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (int e = 0; e < 8; ++e)
                list.push_back({{"entity",
                                 {{"id", level * 10 + e},
                                  {"entity_class_id", 5 + e},
                                  {"grid_pos_x", e * 3},
                                  {"grid_pos_y", i % 20},
                                  {"name", "entity " + std::to_string(e)},
                                  {"scale_x", 1},
                                  {"scale_y", 1}}}});
            // This must match the URL the client builds for "for_level" character for character,
            // the null token included, or the reply is not found under its hash.
            std::string name =
                packaged(BASE + "/entity/for_level/" + std::to_string(level) + "?auth_token=null", ".json");
            write(root / name, list.dump());
            levels.push_back(level);
            replyFiles.push_back(name);
        }
        for (int i = 0; i < SHEETS; ++i) {
            std::string path = "/assets/users/17/user_7/game_42/img_asset_" + std::to_string(500 + i) + ".png";
            platform::display::BitmapData sheet(96, 96, true, 0x00FFFFFF);
            // Every third row and second column gets an opaque pixel: 32 * 48 = 1536 of 9216, the
            // rest staying transparent. The colour term peaks at 49 * 4099 + 94 * 31 + 93 =
            // 203858, well inside 24 bits, so it never reaches the alpha byte, and the sheet index
            // makes each sheet differ.
            for (int y = 0; y < 96; y += 3)
                for (int x = 0; x < 96; x += 2) sheet.setPixel32(x, y, 0xFF000000u | uint32_t(i * 4099 + x * 31 + y));
            auto png = sheet.encodePNG(sheet.rect());
            std::string name = packaged(path, ".png");
            write(root / name, std::string(png.begin(), png.end()));
            sheetPaths.push_back(path);
            sheetFiles.push_back(name);
        }
        // The files are all written by now; the root is set before the config loads, so that
        // config.txt is looked up in this package.
        Assets::setRootPath(root.string());
        platform::runtime::Log::setSink([](const std::string&) {});
        app::Config::create()->load();
        app::Builder::bundled = true;
    }
    ~Package() { fs::remove_all(root); }
};

// Built on the first call and kept until the program exits. Each benchmark calls this before its
// timing loop, so writing the files is never timed, and repeated runs of a benchmark share one
// package.
Package& package()
{
    static Package p;
    return p;
}

// Takes the size by seeking to the end, then reads it all in one call. A file that can't be
// opened, an empty one and a short read all give an empty vector.
std::vector<uint8_t> readPlain(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(size > 0 ? size_t(size) : 0);
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
    return bytes;
}

void BM_PackagedGame(benchmark::State& state)
{
    auto& p = package();
    size_t answered = 0;
    // One listener counts both kinds of answer, replies and finished sheets.
    auto count = platform::events::Listener::function([&](platform::events::Event&) { ++answered; });
    for (auto _ : state) {
        Assets::clearCache(); // every load decodes, as the first one of a run does
        for (int level : p.levels) {
            auto client = server::RESTClient::create("entity", level);
            // The listener goes on before invoke, and cleanup follows at once, so the answer has
            // to arrive within the call to be counted.
            client->addEventListener(server::RESTClientEvent::SUCCESS, count);
            client->invoke("for_level");
            client->cleanup();
        }
        for (const auto& path : p.sheetPaths) {
            auto loader = assets::AssetLoader::create();
            loader->assetVersion = 3;
            loader->enqueue(path, std::string("png_asset"));
            loader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, count);
            loader->load();
            benchmark::DoNotOptimize(loader->getBitmapData("png_asset"));
            loader->cleanup();
        }
    }
    // Three rounds must give 750 answers. Without this check, loads that fail early would pass as
    // fast ones.
    if (answered != size_t(state.iterations()) * (REPLIES + SHEETS)) state.SkipWithError("not every load answered");
}

void BM_PlainFiles(benchmark::State& state)
{
    auto& p = package();
    const std::string root = p.root.string() + "/";
    for (auto _ : state) {
        for (const auto& name : p.replyFiles) {
            auto bytes = readPlain(root + name);
            // An empty buffer makes the parser throw, so a missing reply stops the run instead of
            // shortening it.
            benchmark::DoNotOptimize(nlohmann::ordered_json::parse(bytes.begin(), bytes.end()));
        }
        // The sheets stay in memory while the game runs, as the loaded ones do.
        std::vector<platform::display::BitmapDataPtr> sheets;
        for (const auto& name : p.sheetFiles)
            sheets.push_back(platform::display::BitmapData::decode(readPlain(root + name)));
        benchmark::DoNotOptimize(sheets.data());
    }
}

void BM_PackagedReplies(benchmark::State& state)
{
    auto& p = package();
    // Does nothing, but keeps the event's delivery to a listener in the measured time.
    auto count = platform::events::Listener::function([&](platform::events::Event&) {});
    for (auto _ : state) {
        for (int level : p.levels) {
            auto client = server::RESTClient::create("entity", level);
            client->addEventListener(server::RESTClientEvent::SUCCESS, count);
            client->invoke("for_level");
            client->cleanup();
        }
    }
}
// The loader's work alone: no listener is added and no bitmap is fetched. Clearing the cache each
// round keeps later rounds from finding sheets already decoded.
void BM_PackagedSheets(benchmark::State& state)
{
    auto& p = package();
    for (auto _ : state) {
        Assets::clearCache();
        for (const auto& path : p.sheetPaths) {
            auto loader = assets::AssetLoader::create();
            loader->enqueue(path, std::string("png_asset"));
            loader->load();
            loader->cleanup();
        }
    }
}
void BM_PlainReplies(benchmark::State& state)
{
    auto& p = package();
    const std::string root = p.root.string() + "/";
    for (auto _ : state)
        for (const auto& name : p.replyFiles) {
            auto bytes = readPlain(root + name);
            benchmark::DoNotOptimize(nlohmann::ordered_json::parse(bytes.begin(), bytes.end()));
        }
}
void BM_PlainSheets(benchmark::State& state)
{
    auto& p = package();
    const std::string root = p.root.string() + "/";
    for (auto _ : state) {
        // The sheets stay in memory while the game runs, as the loaded ones do.
        std::vector<platform::display::BitmapDataPtr> sheets;
        for (const auto& name : p.sheetFiles)
            sheets.push_back(platform::display::BitmapData::decode(readPlain(root + name)));
        benchmark::DoNotOptimize(sheets.data());
    }
}
BENCHMARK(BM_PackagedReplies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackagedSheets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReplies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSheets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackagedGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFiles)->Unit(benchmark::kMillisecond);

} // namespace

// The pairs are matched by name as text, so renaming a benchmark function means changing its
// string here too.
QUARVEL_BENCHMARK_RATIOS({{"BM_PackagedGame", "BM_PlainFiles"},
                          {"BM_PackagedReplies", "BM_PlainReplies"},
                          {"BM_PackagedSheets", "BM_PlainSheets"}})
