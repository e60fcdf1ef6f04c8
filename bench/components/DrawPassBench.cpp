// The widget kit's once-a-frame draw pass: one Component::drawAll over 1,000 invalidated labels and buttons,
// against the plain text fields and bitmap text fields doing the same text changes without the kit; and an
// unchanged frame, which must do no drawing work at all.

#include "components/BitmapLabel.h"
#include "components/Component.h"
#include "components/Label.h"
#include "components/PushButton.h"
#include "components/Style.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/text/BitmapFont.h"
#include "platform/text/BitmapTextField.h"
#include "platform/text/TextField.h"
#include "support/RatioMain.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace components;

namespace {

constexpr int COUNT = 500; // of each kind

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

platform::text::BitmapFontPtr font()
{
    // The static keeps one font for the whole process: the image is decoded and the XML parsed on
    // the first call, during set-up, and later calls return the same pointer.
    static platform::text::BitmapFontPtr f = [] {
        const std::string dir = std::string(QUARVEL_FONT_DIR) + "/din_ui/din_ui.";
        std::string png = readFile(dir + "png"), xml = readFile(dir + "xml");
        auto image = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        return platform::text::BitmapFont::fromAngelCode(image, xml);
    }();
    return f;
}

// Holds 500 labels and 500 buttons under one host, drawn once by the time the constructor ends.
// The host is declared first, so it is destroyed after the two widget lists.
struct Kit {
    std::shared_ptr<platform::display::Sprite> host = platform::display::Sprite::create();
    std::vector<LabelPtr> labels;
    std::vector<PushButtonPtr> buttons;

    Kit()
    {
        Style::setStyle("nord-dark");
        // The font is stored under its name before the loop makes the first widget, so a lookup of
        // din_ui during creation or drawing can find it.
        BitmapLabel::fontCache()["din_ui"] = font();
        for (int k = 0; k < COUNT; ++k) {
            labels.push_back(Label::create(host.get(), 0, k, "label " + std::to_string(k), -1, true));
            buttons.push_back(PushButton::create(host.get(), 200, k, "button " + std::to_string(k)));
        }
        // Works off what creation queued. Without this call the first timed pass would pay for it,
        // and the unchanged frame would not start from an empty queue.
        Component::drawAll();
    }
    void change(int round)
    {
        // Odd rounds end in "a" and even ones in "b", so each text differs from the one before and
        // a setter that ignores equal text still has work to do. Label 7 goes from "label 7a" to
        // "label 7b", with no change in length.
        const std::string tail = (round & 1) ? "a" : "b";
        for (int k = 0; k < COUNT; ++k) {
            labels[size_t(k)]->set_text("label " + std::to_string(k) + tail);
            buttons[size_t(k)]->set_label("button " + std::to_string(k) + tail);
        }
    }
};

void BM_DrawPass1000Widgets(benchmark::State& state)
{
    Kit kit;
    int round = 0;
    for (auto _ : state) {
        kit.change(++round);
        Component::drawAll();
    }
    // One iteration changes 2 * 500 = 1,000 widgets, so the reported rate is per widget and not
    // per frame.
    state.SetItemsProcessed(state.iterations() * 2 * COUNT);
}
BENCHMARK(BM_DrawPass1000Widgets)->Unit(benchmark::kMillisecond);

// The same text changes on plain text fields and bitmap text fields.
void BM_PlainTextChanges1000(benchmark::State& state)
{
    std::vector<platform::text::TextFieldPtr> fields;
    std::vector<platform::text::BitmapTextFieldPtr> captions;
    platform::text::TextFormat format(Style::get_fontName(), 13, Style::LABEL_TEXT);
    for (int k = 0; k < COUNT; ++k) {
        auto tf = platform::text::TextField::create();
        tf->setDefaultTextFormat(format);
        tf->setAutoSize(platform::text::TextFieldAutoSize::LEFT);
        fields.push_back(tf);
        auto caption = platform::text::BitmapTextField::create(font(), "button", true);
        caption->setSize(0.5);
        captions.push_back(caption);
    }
    int round = 0;
    for (auto _ : state) {
        const std::string tail = (++round & 1) ? "a" : "b";
        for (int k = 0; k < COUNT; ++k) {
            fields[size_t(k)]->setText("label " + std::to_string(k) + tail);
            // The width depends on the new text, so asking for it here keeps a field that measures
            // only on demand from putting the work off past the timed loop.
            benchmark::DoNotOptimize(fields[size_t(k)]->width());
            captions[size_t(k)]->setText("button " + std::to_string(k) + tail);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * COUNT);
}
BENCHMARK(BM_PlainTextChanges1000)->Unit(benchmark::kMillisecond);

// Nothing invalidated: the pass finds an empty queue and draws nothing.
void BM_UnchangedFrame(benchmark::State& state)
{
    Kit kit;
    // Read after the Kit constructor has drawn, so layouts made during set-up stay out of the
    // count.
    const auto layoutsBefore = kit.labels[0]->get_textField()->layoutCount();
    for (auto _ : state) {
        Component::drawAll();
        benchmark::DoNotOptimize(Component::queuedCount());
    }
    // Zero means the first label was not laid out again during the loop; the other widgets are not
    // sampled.
    state.counters["layouts"] = double(kit.labels[0]->get_textField()->layoutCount() - layoutsBefore);
}
BENCHMARK(BM_UnchangedFrame);

// The cheapest possible frame: a loop that does nothing.
void BM_EmptyFrame(benchmark::State& state)
{
    // A compiler barrier that does no work of its own, so the time is that of the loop itself.
    for (auto _ : state) benchmark::ClobberMemory();
}
BENCHMARK(BM_EmptyFrame);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_DrawPass1000Widgets", "BM_PlainTextChanges1000"},
                          {"BM_UnchangedFrame", "BM_EmptyFrame"}})
