// 10,000 entity images ticking their running animations for 600 frames, against a plain array of the same
// counters stepped by the same rule. The tick must not allocate: the allocations made during the ticks are
// counted (operator new is replaced in this program) and reported per tick.
#include "../support/RatioMain.h"
#include "assets/Animation.h"
#include "assets/Image.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long long> allocations{0};
}

// The replacement pair below is matched (malloc with free); the compiler cannot see that across the calls.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

constexpr int IMAGES = 10000;
constexpr int FRAMES = 600;

struct Images {
    std::vector<std::shared_ptr<assets::Image>> images;
    Images()
    {
        platform::runtime::Log::setSink([](const std::string&) {});
        auto master = assets::Image::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699));
        // Delays 0 to 3 and frame counts 2 to 5, so the images do not tick in step.
        for (int d = 0; d < 4; ++d) {
            auto walk = assets::Animation::create("walk" + std::to_string(d), d);
            for (int f = 0; f < d + 2; ++f) walk->get_data()->frameOffsets.push_back({double(f), 0});
            master->insertAnimation(walk);
        }
        images.reserve(IMAGES);
        for (int i = 0; i < IMAGES; ++i) {
            auto image = master->clone();
            image->selectAnimation("walk" + std::to_string(i % 4), 0, true, nullptr);
            image->get_currentAnimation()->set_running(true);
            images.push_back(std::move(image));
        }
    }
};

// What one image's tick keeps, as plain counters.
struct Counter {
    int skipped;
    int delay;
    int frame;
    int frames;
    int loops;
};

// Both loops start on a cache line: where the plain loop fell relative to a 64-byte line moved with every change
// of the code before it in this program, and its time by a tenth with it.
__attribute__((aligned(64))) void BM_ImageTick(benchmark::State& state)
{
    static Images all;
    long long made = 0;
    long long sum = 0;
    for (auto _ : state) {
        long long before = allocations.load();
        for (int f = 0; f < FRAMES; ++f)
            for (auto& image : all.images) sum += image->stepAnimation().value_or(0);
        made += allocations.load() - before;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["allocs_per_tick"] = double(made) / (double(state.iterations()) * FRAMES * IMAGES);
}

__attribute__((aligned(64))) void BM_PlainCounters(benchmark::State& state)
{
    std::vector<Counter> counters(IMAGES);
    for (int i = 0; i < IMAGES; ++i) counters[i] = {i % 4, i % 4, -1, i % 4 + 2, 0};
    long long sum = 0;
    for (auto _ : state) {
        for (int f = 0; f < FRAMES; ++f) {
            for (auto& c : counters) {
                if (c.skipped++ < c.delay) continue;
                c.skipped = 0;
                if (++c.frame > c.frames - 1) {
                    c.frame = 0;
                    ++c.loops;
                }
                sum += c.frame;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_ImageTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCounters)->Unit(benchmark::kMillisecond);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_ImageTick", "BM_PlainCounters"}})
