// Text field costs against plain pango doing the same layout work.
//  - BM_UnchangedLabels: 1,000 labels asked for their raster and size every frame, as the renderer and
//    layout code do; nothing changed, so no layout and no raster runs (counters show it).
//  - BM_PlainPangoRelayout: what a frame would cost if those 1,000 labels were laid out again.
//  - BM_RelayoutOneLabel vs BM_PlainPangoOneLayout: changing one label's text and measuring it, in microseconds.
//  - BM_BitmapCounterLabel vs BM_SetTheCountersTileIdsDirectly: a bitmap-font HUD counter changing every frame.

#include "platform/display/BitmapData.h"
#include "platform/display/Tile.h"
#include "platform/display/Tilemap.h"
#include "platform/text/BitmapFont.h"
#include "platform/text/BitmapTextField.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"
#include "support/RatioMain.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace platform::text;

namespace {

constexpr int LABELS = 1000;

TextFieldPtr label(int i)
{
    // The number makes each text distinct, so no two of the 1,000 labels hold the same string.
    auto f = TextField::create();
    f->setDefaultTextFormat(TextFormat("DejaVu Sans", 13, 0x202020));
    f->setAutoSize(TextFieldAutoSize::LEFT);
    f->setText("Label number " + std::to_string(i));
    return f;
}

// Returns a layout that the caller owns and must release with g_object_unref. Family and size are
// those of label(), and the pango context is the one Font uses, so a ratio compares the same text
// setup on both sides.
PangoLayout* plainLayout()
{
    PangoLayout* layout = pango_layout_new(Font::pangoContext());
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans");
    // An absolute size is in device units times PANGO_SCALE, so the context's resolution does not
    // change it; pango_font_description_set_size would take points instead.
    pango_font_description_set_absolute_size(desc, 13 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    // The layout has taken its own copy of the description, so this one can go.
    pango_font_description_free(desc);
    return layout;
}

void BM_UnchangedLabels(benchmark::State& state)
{
    std::vector<TextFieldPtr> labels;
    for (int i = 0; i < LABELS; ++i) labels.push_back(label(i));
    // Asking once up front gets the first layout and raster of every label done before the counts
    // are taken.
    for (auto& l : labels) l->raster();
    uint64_t layoutsBefore = 0, rastersBefore = 0;
    for (auto& l : labels) {
        layoutsBefore += l->layoutCount();
        rastersBefore += l->rasterCount();
    }
    double sum = 0;
    for (auto _ : state) {
        for (auto& l : labels) {
            benchmark::DoNotOptimize(l->raster());
            sum += l->textWidth();
        }
    }
    benchmark::DoNotOptimize(sum);
    uint64_t layouts = 0, rasters = 0;
    for (auto& l : labels) {
        layouts += l->layoutCount();
        rasters += l->rasterCount();
    }
    // The label counts are running totals, so only their growth during the timed loop is used. 0
    // means no label was laid out again; 1000 would mean each label once per frame.
    state.counters["layoutsPerFrame"] = double(layouts - layoutsBefore) / double(state.iterations());
    state.counters["rastersPerFrame"] = double(rasters - rastersBefore) / double(state.iterations());
}
BENCHMARK(BM_UnchangedLabels)->Unit(benchmark::kMicrosecond);

void BM_PlainPangoRelayout(benchmark::State& state)
{
    std::vector<PangoLayout*> layouts;
    std::vector<std::string> texts;
    for (int i = 0; i < LABELS; ++i) {
        layouts.push_back(plainLayout());
        texts.push_back("Label number " + std::to_string(i));
    }
    int w = 0, h = 0;
    for (auto _ : state) {
        for (int i = 0; i < LABELS; ++i) {
            // Setting the text makes pango drop the lines it has worked out, even when the string
            // is the same, so every label is really laid out again in each frame.
            pango_layout_set_text(layouts[size_t(i)], texts[size_t(i)].c_str(), -1);
            // Pango lays out lazily: without a size query the loop would time little more than
            // copying strings.
            pango_layout_get_size(layouts[size_t(i)], &w, &h);
        }
    }
    benchmark::DoNotOptimize(w + h);
    for (auto* l : layouts) g_object_unref(l);
}
BENCHMARK(BM_PlainPangoRelayout)->Unit(benchmark::kMicrosecond);

void BM_RelayoutOneLabel(benchmark::State& state)
{
    auto l = label(0);
    int i = 0;
    double sum = 0;
    for (auto _ : state) {
        // The two texts take turns, so no call sets the text the field already holds: i = 0 gives
        // "Score: 1300", i = 1 gives "Score: 1250".
        l->setText(i++ % 2 ? "Score: 1250" : "Score: 1300");
        // Reading the width inside the loop makes a field that puts its layout off until asked pay
        // for it here, as pango_layout_get_size does on the plain side.
        sum += l->textWidth();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RelayoutOneLabel)->Unit(benchmark::kMicrosecond);

void BM_PlainPangoOneLayout(benchmark::State& state)
{
    PangoLayout* layout = plainLayout();
    int i = 0, w = 0, h = 0;
    for (auto _ : state) {
        pango_layout_set_text(layout, i++ % 2 ? "Score: 1250" : "Score: 1300", -1);
        pango_layout_get_size(layout, &w, &h);
    }
    benchmark::DoNotOptimize(w + h);
    g_object_unref(layout);
}
BENCHMARK(BM_PlainPangoOneLayout)->Unit(benchmark::kMicrosecond);

// Carries the same text change through to the raster. It is in no ratio pair, so its time shows
// only in the console table.
void BM_RelayoutAndRasterOneLabel(benchmark::State& state)
{
    auto l = label(0);
    int i = 0;
    for (auto _ : state) {
        l->setText(i++ % 2 ? "Score: 1250" : "Score: 1300");
        benchmark::DoNotOptimize(l->raster());
    }
}
BENCHMARK(BM_RelayoutAndRasterOneLabel)->Unit(benchmark::kMicrosecond);

// A HUD counter: a bitmap label showing a new four-digit number every frame, against setting the same four
// tiles' ids directly (what the label's tiles end up showing, with no layout around it).
platform::text::BitmapFontPtr dinUi()
{
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::string png = read(std::string(QUARVEL_FONT_DIR) + "/din_ui/din_ui.png");
    // The string's bytes are passed on without a copy, so png must outlive this call.
    auto image = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    return BitmapFont::fromAngelCode(image, read(std::string(QUARVEL_FONT_DIR) + "/din_ui/din_ui.xml"));
}

void BM_BitmapCounterLabel(benchmark::State& state)
{
    auto font = dinUi();
    auto label = BitmapTextField::create(font, "1000");
    std::string text = "0000";
    int n = 0;
    for (auto _ : state) {
        // The value runs from 1000 to 9999 and then starts over (n = 8999 gives 9999, n = 9000
        // gives 1000), so it has exactly four digits and fills the text.
        int value = 1000 + (n++ % 9000);
        // Digits are written from the right: 1234 puts '4' in text[3], then '3', '2' and finally
        // '1' in text[0].
        for (int k = 3; k >= 0; --k, value /= 10) text[k] = char('0' + value % 10);
        label->setText(text);
        benchmark::DoNotOptimize(label->textWidth());
    }
}
BENCHMARK(BM_BitmapCounterLabel);

void BM_SetTheCountersTileIdsDirectly(benchmark::State& state)
{
    auto font = dinUi();
    auto map = platform::display::Tilemap::create(64, 16, font->tileset());
    std::vector<std::shared_ptr<platform::display::Tile>> tiles;
    // The tiles stay at x = 0, 8, 16 and 24; only their ids change in the loop, so no placing of
    // glyphs is timed.
    for (int k = 0; k < 4; ++k) tiles.push_back(map->addTile(platform::display::Tile::create(0, k * 8.0, 0)));
    std::string text = "0000";
    int n = 0;
    for (auto _ : state) {
        int value = 1000 + (n++ % 9000);
        for (int k = 3; k >= 0; --k, value /= 10) text[k] = char('0' + value % 10);
        // The glyph is used without a null check, so the font must hold the digits 0 to 9.
        for (int k = 0; k < 4; ++k) tiles[k]->setId(font->glyph(char32_t(text[k]))->tileId);
        benchmark::DoNotOptimize(tiles[0]->id());
    }
}
BENCHMARK(BM_SetTheCountersTileIdsDirectly);

} // namespace

// Each name must equal the reported benchmark name. Giving a benchmark an argument changes that
// name (BM_X becomes BM_X/8), and a pair with a name that did not run prints no ratio line.
QUARVEL_BENCHMARK_RATIOS({{"BM_UnchangedLabels", "BM_PlainPangoRelayout"},
                          {"BM_RelayoutOneLabel", "BM_PlainPangoOneLayout"},
                          {"BM_BitmapCounterLabel", "BM_SetTheCountersTileIdsDirectly"}})
