// HUD labels that show a new value every processed frame: 200 Label nodes, each signalled once per frame and the
// frame's draw pass run, against the same 200 texts set straight on kit bitmap labels and drawn; and a frame in
// which no HUD node gets a signal, which must lay out and draw nothing.

#include "components/BitmapLabel.h"
#include "components/Component.h"
#include "components/Style.h"
#include "core/IEntityLevel.h"
#include "game/ILevel.h"
#include "logic/IBehaviorHost.h"
#include "logic/NodeRegistry.h"
#include "logic/hud/HudNodes.h"
#include "logic/hud/Label.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/text/BitmapFont.h"
#include "support/BenchClass.h"
#include "support/RatioMain.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int COUNT = 200;

// Reads the whole file in binary mode, so that the bytes of an image arrive unchanged. A file that
// cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The name serves as both directory and file name: "oduda" is read from oduda/oduda.png and
// oduda/oduda.xml below the font directory.
platform::text::BitmapFontPtr font(const std::string& name)
{
    const std::string dir = std::string(QUARVEL_FONT_DIR) + "/" + name + "/" + name + ".";
    std::string png = readFile(dir + "png"), xml = readFile(dir + "xml");
    auto image = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    return platform::text::BitmapFont::fromAngelCode(image, xml);
}

void installFonts()
{
    components::Style::setStyle("nord-dark");
    // The statics make the files load and decode once per process. Later calls put the same font
    // objects into the cache again, so each benchmark can call this without knowing whether
    // another ran before it.
    static auto din = font("din_ui");
    static auto oduda = font("oduda");
    components::BitmapLabel::fontCache()["din_ui"] = din;
    components::BitmapLabel::fontCache()["oduda"] = oduda;
}

// A level that only has its UI layer.
class HudLevel : public game::ILevel, public core::IEntityLevel {
public:
    std::shared_ptr<platform::display::Sprite> get_bgLayer() const override { return nullptr; }
    const EntityMap& get_bgEntities() const override { return none; }
    const EntityMap& get_uiEntities() const override { return none; }
    std::shared_ptr<sim::ISim> get_simulator() const override { return nullptr; }
    int get_id() const override { return 1; }
    render::IRenderSurface* get_renderSurface() override { return nullptr; }
    util::MessageRegistry* get_messageRegistry() override { return nullptr; }
    platform::display::DisplayObjectContainer* get_uiLayer() override { return layer.get(); }
    void makeSmartObject(const std::shared_ptr<core::Entity>&) override { }
    void handleDynamic(const std::shared_ptr<core::Entity>&) override { }
    void insertEmitter(const std::shared_ptr<core::ParticleEmitter>&) override { }
    void removeEmitter(core::ParticleEmitter*) override { }

    // The entity getters return references, so the empty map has to be a member that lives as long
    // as the level.
    EntityMap none;
    std::shared_ptr<platform::display::Sprite> layer = platform::display::Sprite::create();
};

// The common set-up of the two node benchmarks: a class with 200 Label nodes, shown on a level and
// drawn once. The destructor cleans up the behaviours while the class, the level and the labels
// still exist, since members are destroyed after its body.
struct Hud {
    benchsupport::BenchClass cls{"Hud"};
    HudLevel level;
    std::vector<std::shared_ptr<logic::hud::Label>> labels;

    Hud()
    {
        installFonts();
        // The node types have to be registered before the registry can create a Label by its type
        // name.
        logic::hud::registerHudNodes();
        for (int k = 0; k < COUNT; ++k) {
            auto node = logic::NodeRegistry::instance().create(logic::hud::Label::TYPE, cls, nullptr);
            cls.addNode(node);
            labels.push_back(std::static_pointer_cast<logic::hud::Label>(node));
        }
        cls.refreshUI(level);
        // Runs the first draw pass here, so that the work queued by building the labels does not
        // fall into the timed frames.
        components::Component::drawAll();
    }
    ~Hud() { cls.cleanupBehaviors(); }
    // A running total over all labels since they were made; a caller takes the difference of two
    // readings.
    uint64_t layouts() const
    {
        uint64_t n = 0;
        for (const auto& l : labels) n += l->label()->textField()->layoutCount();
        return n;
    }
};

void BM_LabelNodes200(benchmark::State& state)
{
    Hud hud;
    int value = 0;
    for (auto _ : state) {
        ++value;
        // Frame 1 sends 1 to 200 and frame 2 sends 2 to 201, so a label gets a different value
        // each frame and cannot profit from an unchanged text.
        for (int k = 0; k < COUNT; ++k) hud.labels[size_t(k)]->evaluate(nullptr, value + k, 0);
        components::Component::drawAll();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_LabelNodes200);

// The same texts on bitmap labels of the same font and size, drawn by the same pass.
void BM_PlainBitmapLabels200(benchmark::State& state)
{
    installFonts();
    auto layer = platform::display::Sprite::create();
    std::vector<std::shared_ptr<components::BitmapLabel>> labels;
    for (int k = 0; k < COUNT; ++k) {
        auto label = components::BitmapLabel::create(layer.get(), 0, 0, "Label");
        label->set_fontName("oduda");
        label->set_size(0.5);
        labels.push_back(label);
    }
    // The first pass is kept out of the timing, as in Hud.
    components::Component::drawAll();
    int value = 0;
    for (auto _ : state) {
        ++value;
        // The number is turned into text inside the timed loop, with the same values as the node
        // benchmark sends.
        for (int k = 0; k < COUNT; ++k) labels[size_t(k)]->set_text(std::to_string(value + k));
        components::Component::drawAll();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_PlainBitmapLabels200);

// No signal: the frame's pass finds nothing queued.
void BM_QuietHudFrame(benchmark::State& state)
{
    Hud hud;
    // Read after the set-up has drawn once, so the counter covers the loop's frames alone; 0 means
    // that no label was laid out again.
    const uint64_t before = hud.layouts();
    for (auto _ : state) {
        components::Component::drawAll();
        benchmark::DoNotOptimize(components::Component::queuedCount());
    }
    state.counters["layouts"] = double(hud.layouts() - before);
}
BENCHMARK(BM_QuietHudFrame);

// The cost of the bare loop, the yardstick for the quiet frame. The memory barrier keeps the
// compiler from removing the loop.
void BM_EmptyFrame(benchmark::State& state)
{
    for (auto _ : state) benchmark::ClobberMemory();
}
BENCHMARK(BM_EmptyFrame);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_LabelNodes200", "BM_PlainBitmapLabels200"}, {"BM_QuietHudFrame", "BM_EmptyFrame"}})
