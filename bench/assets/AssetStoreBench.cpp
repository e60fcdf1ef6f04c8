// 200 small packaged JSON replies and 200 small PNG images read and decoded through the asset store, against
// reading the same files with plain stdio and handing them to the same JSON parser and image decoder.
#include "../support/RatioMain.h"
#include "platform/assets/Assets.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::assets::Assets;

namespace {

constexpr int COUNT = 200;

// Both benchmarks read these files. The constructor writes them and points the asset store at the
// folder, and the destructor deletes the folder whole. The id lists hold paths relative to root,
// which serve both as asset ids and as plain file paths.
struct Tree {
    fs::path root;
    std::vector<std::string> jsonIds;
    std::vector<std::string> pngIds;

    Tree()
    {
        // The process id keeps two runs at the same time out of each other's folder, which matters
        // because the destructor removes everything in it.
        root = fs::temp_directory_path() / ("quarvel-bench-assets-" + std::to_string(::getpid()));
        fs::create_directories(root / "assets");
        fs::create_directories(root / "manifest");
        nlohmann::json manifest = {{"name", "default"}, {"assets", nlohmann::json::array()}};
        for (int i = 0; i < COUNT; ++i) {
            std::string json = "assets/reply" + std::to_string(i) + ".json";
            std::ofstream(root / json) << nlohmann::json{
                {"id", i},
                {"name", "Level " + std::to_string(i)},
                {"entities", nlohmann::json::array({1, 2, 3, i})},
                {"grid_pos_x", i * 16}}.dump();
            std::string png = "assets/image" + std::to_string(i) + ".png";
            // i * 997 is at most 199 * 997 = 198403, which fits in the low 24 bits, so the colour
            // differs from image to image while the alpha stays 0xFF.
            platform::display::BitmapData bitmap(32, 32, true, 0xFF000000u | uint32_t(i * 997));
            // One half-transparent pixel moves along the rows with i: image 70 has it at (6, 2).
            bitmap.setPixel32(i % 32, i / 32 % 32, 0x80FFFFFFu);
            auto bytes = bitmap.encodePNG(bitmap.rect());
            std::ofstream(root / png, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            manifest["assets"].push_back({{"id", json}, {"type", "TEXT"}});
            manifest["assets"].push_back({{"id", png}, {"type", "IMAGE"}});
            jsonIds.push_back(json);
            pngIds.push_back(png);
        }
        // The temporary stream closes at the end of this statement, so the manifest is complete on
        // disk before the root path is set.
        std::ofstream(root / "manifest" / "default.json") << manifest.dump();
        Assets::setRootPath(root.string());
    }
    ~Tree() { fs::remove_all(root); }
};

Tree& tree()
{
    // Built on the first call and then shared. Both benchmarks call tree() before their timed
    // loops, so writing the files is not measured.
    static Tree t;
    return t;
}

std::vector<uint8_t> readPlain(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(size > 0 ? size_t(size) : 0);
    // A short read ends like a file that cannot be opened, with an empty result, and json::parse
    // throws on empty input.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
    return bytes;
}

void BM_AssetStore(benchmark::State& state)
{
    auto& t = tree();
    for (auto _ : state) {
        for (const auto& id : t.jsonIds) benchmark::DoNotOptimize(nlohmann::json::parse(*Assets::getText(id)));
        for (const auto& id : t.pngIds) benchmark::DoNotOptimize(Assets::getBitmapData(id, false));
    }
}

void BM_PlainStdio(benchmark::State& state)
{
    auto& t = tree();
    std::string root = t.root.string() + "/";
    for (auto _ : state) {
        for (const auto& id : t.jsonIds) {
            auto bytes = readPlain(root + id);
            benchmark::DoNotOptimize(nlohmann::json::parse(bytes.begin(), bytes.end()));
        }
        for (const auto& id : t.pngIds)
            benchmark::DoNotOptimize(platform::display::BitmapData::decode(readPlain(root + id)));
    }
}

BENCHMARK(BM_AssetStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStdio)->Unit(benchmark::kMillisecond);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_AssetStore", "BM_PlainStdio"}})
