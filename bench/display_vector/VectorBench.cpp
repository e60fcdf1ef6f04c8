// Costs of the CPU side of drawing, each beside the plain library doing the same work:
// - a Graphics rasterised at a new scale against the same shapes drawn straight with cairo;
// - 10,000 tiles flattened into draw items against a plain loop computing the same matrices.
// Report the ratio of each pair.

#include "platform/display/Graphics.h"
#include "platform/display/Tile.h"
#include "platform/display/Tilemap.h"
#include "platform/display/Tileset.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace platform::display;

namespace {

constexpr int SHAPES = 200;

// Records the shapes that BM_RawCairo repeats by hand. Positions, sizes, colours and line width
// must stay equal in both places, or the ratio compares different work.
void record(Graphics& g)
{
    g.lineStyle(2, 0x202020);
    for (int i = 0; i < SHAPES; ++i) {
        // The product is one 24-bit number, so a channel can carry into the next: for i = 6 it is
        // 0x60C120, where blue has overflowed into green. The raw version multiplies in the same
        // way and gets the same colours.
        g.beginFill(0x102030u * uint32_t(i % 7), 0.8);
        double x = (i * 37) % 480, y = (i * 53) % 320;
        if (i % 2)
            g.drawRect(x, y, 40, 30);
        else
            g.drawCircle(x + 20, y + 15, 15);
        g.endFill();
    }
}

void BM_GraphicsRasterize(benchmark::State& state)
{
    Graphics g;
    record(g);
    int frame = 0;
    for (auto _ : state) {
        // A different scale each time: the cache never hits, as in a zoom animation.
        double scale = 1.0 + (++frame % 2) * 1e-6;
        // Only the pixel pointer is passed on, which is enough to keep the compiler from dropping
        // the result.
        benchmark::DoNotOptimize(g.rasterize(scale, scale, true).pixels.data());
    }
}
BENCHMARK(BM_GraphicsRasterize)->Unit(benchmark::kMillisecond);

void BM_RawCairo(benchmark::State& state)
{
    for (auto _ : state) {
        // The size covers the furthest shape: x is at most 479, plus 40 for the width, 1 for half
        // the stroke and 2 for the shift below, which makes 522 of 524. Downwards it is 319 + 30 +
        // 1 + 2 = 352.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 524, 352);
        cairo_t* cr = cairo_create(surface);
        cairo_translate(cr, 2, 2);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2);
        for (int i = 0; i < SHAPES; ++i) {
            double x = (i * 37) % 480, y = (i * 53) % 320;
            // Starts from an empty path, so no line joins an arc to an earlier shape.
            cairo_new_path(cr);
            if (i % 2)
                cairo_rectangle(cr, x, y, 40, 30);
            else
                cairo_arc(cr, x + 20, y + 15, 15, 0, 2 * std::numbers::pi);
            uint32_t c = 0x102030u * uint32_t(i % 7);
            cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 0.8);
            // Keeps the path for the stroke that follows; cairo_fill would clear it and the
            // outline would be lost.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        // Cairo requires a flush before the pixel memory is read directly, so that pending drawing
        // has reached it.
        cairo_surface_flush(surface);
        std::vector<uint32_t> copy(size_t(524) * 352);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Copied row by row because cairo chooses the stride, which may be wider than 524 * 4
        // bytes. The surface is destroyed only after this, as it owns the memory.
        for (int y = 0; y < 352; ++y)
            std::copy_n(reinterpret_cast<const uint32_t*>(data + size_t(y) * cairo_image_surface_get_stride(surface)),
                        524, copy.data() + size_t(y) * 524);
        benchmark::DoNotOptimize(copy.data());
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_RawCairo)->Unit(benchmark::kMillisecond);

constexpr int TILES = 10000;

void BM_TilemapFlatten(benchmark::State& state)
{
    auto set = Tileset::create(BitmapData::create(64, 64));
    for (int i = 0; i < 16; ++i) set->addRect(platform::geom::Rectangle((i % 4) * 16, (i / 4) * 16, 16, 16));
    auto map = Tilemap::create(800, 600, set);
    std::vector<std::shared_ptr<Tile>> tiles;
    // Lays the tiles out in 100 columns, 8 pixels apart, and 100 rows, 6 apart. Tile 250 sits at
    // (400, 12) with id 10 and a rotation of 250 degrees.
    for (int i = 0; i < TILES; ++i)
        tiles.push_back(map->addTile(Tile::create(i % 16, (i % 100) * 8, (i / 100) * 6, 1, 1, i % 360)));
    std::vector<TileDrawItem> items;
    int frame = 0;
    for (auto _ : state) {
        // Every tile moves each frame, so every cached tile matrix is rebuilt.
        ++frame;
        // The angle grows by one degree a frame and wraps at 360, so from one frame to the next a
        // tile is never given the same rotation twice.
        for (auto& t : tiles) t->setRotation(double((frame + t->id()) % 360));
        // Clearing keeps the vector's capacity, so later frames can refill it without allocating
        // again.
        items.clear();
        map->flatten(items);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_TilemapFlatten)->Unit(benchmark::kMicrosecond);

void BM_PlainTileMatrices(benchmark::State& state)
{
    struct Plain {
        int id;
        double x, y, rotation, matrix[6];
    };
    std::vector<Plain> tiles;
    for (int i = 0; i < TILES; ++i)
        tiles.push_back({i % 16, double((i % 100) * 8), double((i / 100) * 6), double(i % 360), {}});
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (auto& t : tiles) {
            t.rotation = double((frame + t.id) % 360);
            // Converts degrees to the radians that cos and sin expect.
            double r = t.rotation * std::numbers::pi / 180, cs = std::cos(r), sn = std::sin(r);
            // The order is the two columns of the rotation, then the translation: 90 degrees gives
            // about {0, 1, -1, 0, x, y}. The scale is 1 and is left out.
            double m[6] = {cs, sn, -sn, cs, t.x, t.y};
            // Stored in the tile, so the result is written to memory as a cached matrix would be.
            std::copy_n(m, 6, t.matrix);
        }
        benchmark::DoNotOptimize(tiles.data());
    }
}
BENCHMARK(BM_PlainTileMatrices)->Unit(benchmark::kMicrosecond);

} // namespace
