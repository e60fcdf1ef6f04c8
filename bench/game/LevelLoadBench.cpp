// Loading a level of stored entity records from a packaged reply: the request answered from the package, the
// answer handling and the frame steps of at most 200 entities until the level reports it is loaded, against
// the same JSON library parsing the same text and reading each record's keys.

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "assets/Image.h"
#include "core/IEntity.h"
#include "game/Level.h"
#include "game/World.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "server/RESTClient.h"
#include "support/RatioMain.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using JsonValue = platform::runtime::Json::Value;
using platform::runtime::Json;

// The least class and entity a level files: the entity package's own classes are measured with it.
class BenchClass : public platform::events::EventDispatcher, public core::IEntityClass {
public:
    int get_id() const override { return id; }
    std::string get_name() const override { return name; }
    // None of the 20 classes has a parent, and inheritsFrom answers false to any id, so no lookup
    // walks up a class chain.
    core::IEntityClass* get_parent() const override { return nullptr; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    bool inheritsFrom(int) const override { return false; }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return 1; }
    int get_rows() const override { return 1; }
    bool get_moves() const override { return moves; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { }
    std::shared_ptr<assets::Image> get_image() const override { return image; }
    // Plain public fields behind the getters: the setting fills them directly before it inserts
    // the class into the world's library.
    int id = 0;
    std::string name;
    bool moves = false;
    std::shared_ptr<assets::Image> image;
};

class BenchEntity : public core::IEntity {
public:
    int get_id() const override { return id; }
    int set_id(int v) override { return id = v; }
    std::optional<std::string> get_name() const override { return name; }
    void set_name(const std::optional<std::string>& v) override { name = v; }
    core::IEntityClass* get_entityClass() const override { return entityClass.get(); }
    std::string toString() const override { return "[Entity]"; }
    std::shared_ptr<assets::Image> get_image() const override { return nullptr; }
    core::IEntity* get_attachedTo() const override { return nullptr; }
    core::IParticle* get_particle() const override { return nullptr; }
    // Both origin getters return the displayPos that the entity factory sets, so reading a
    // position costs no computation.
    math::Vector2D get_origin() override { return displayPos; }
    math::Vector2D get_fastOrigin() override { return displayPos; }
    void preRender() override { }
    std::string get_key() const override { return key; }
    // The entity shares ownership of its class, so the raw pointer from get_entityClass stays
    // valid as long as the entity holds it.
    std::shared_ptr<core::IEntityClass> entityClass;
    int id = 0;
    std::optional<std::string> name;
    std::string key;
};

// CPU time of this thread, microseconds: a step's cost without the other processes of the machine.
double threadMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds times 1e6 plus nanoseconds over 1e3: 2 s and 500,000 ns give 2,000,500 microseconds.
    // Only the difference of two readings taken on the same thread has a meaning.
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Builds the reply text for a level of count records. The same text goes into the package and to
// the plain parse, so both benchmarks work on identical input.
std::string recordsText(int count)
{
    JsonValue list = JsonValue::array();
    // Record i = 205 gets id 206, class 1 + 205 % 20 = 6, x = 5 * 1.5 = 7.5 and y = 2. Class ids
    // stay within 1 to 20, the ids the setting inserts into the library. Rows hold 100 records,
    // and scale_y is 0.5 where i is a multiple of 7, so fractional and whole numbers both occur.
    for (int i = 0; i < count; ++i)
        list.push_back(JsonValue{{"entity",
                                  {{"id", 1 + i},
                                   {"entity_class_id", 1 + i % 20},
                                   {"grid_pos_x", (i % 100) * 1.5},
                                   {"grid_pos_y", i / 100},
                                   {"name", "Object " + std::to_string(i)},
                                   {"scale_x", 1},
                                   {"scale_y", i % 7 ? 1.0 : 0.5}}}});
    return Json::stringify(list);
}

// One program-wide setting: a headless application, a world with 20 classes (every fourth moving) and a
// package answering the entity requests of levels 500 and 5000.
struct Setting {
    Setting()
    {
        // The empty sink drops log lines, which keeps the cost of printing them out of the
        // measured times.
        platform::runtime::Log::setSink([](const std::string&) {});
        app = platform::app::Application::createHeadless(64, 64);
        package.file(app::Config::FILE, servicetest::configText("http://service.test"));
        package.install();
        // The configuration is filed and the package installed before this load, which takes its
        // file from there.
        app::Config::create()->load();
        app::Builder::bundled = true;
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Grid::set_size(32);
        world = game::World::get_instance();
        world->user = std::make_shared<model::User>();
        world->quarvelVersion = 2;
        auto image = assets::Image::get_defaultImage();
        // Ids 1 to 20 cover the entity_class_id values that recordsText writes. Classes 4, 8, 12,
        // 16 and 20 move, and all of them share one image.
        for (int i = 1; i <= 20; ++i) {
            auto c = std::make_shared<BenchClass>();
            c->id = i;
            c->name = "Class " + std::to_string(i);
            c->moves = i % 4 == 0;
            c->image = image;
            world->library.insert(c);
        }
        // The level's own bookkeeping is measured: no physics world and no render surface.
        game::Level::simFactory = [] { return std::shared_ptr<sim::ISim>(); };
        game::Level::surfaceFactory = [] { return std::shared_ptr<render::IRenderSurface>(); };
        // Stands in for the building of a real entity: it fills in the class, the positions and a
        // key. It captures nothing, since the key counter is a static member.
        game::Level::entityFactory = [](const game::Level::ClassPtr& c, int x, int y, int levelId) {
            auto e = std::make_shared<BenchEntity>();
            e->entityClass = c;
            e->displayPos = {double(x), double(y)};
            // The divisions are on integers and drop the fraction before the conversion to double:
            // x = 100 gives grid column 3, not 3.125. The 32 has to match the grid size set above.
            e->gridPos = {double(x / 32), double(y / 32)};
            e->key = std::to_string(++keys);
            return std::static_pointer_cast<core::IEntity>(e);
        };
        // The number is both the level id and its record count, so the reply for level 500 holds
        // 500 records. BM_LevelLoad relies on this when it passes its argument as the id.
        for (int count : {500, 5000}) {
            texts[count] = recordsText(count);
            auto client = server::RESTClient::create("entity", count);
            package.reply(client->URL("for_level"), texts[count]);
        }
    }
    // Declared first and therefore destroyed last: the world and the package are released before
    // the application.
    std::unique_ptr<platform::app::Application> app;
    servicetest::PackageWriter package;
    std::shared_ptr<game::World> world;
    std::map<int, std::string> texts;
    // Counts on over all loads and is not reset, so no two entities of the process get the same
    // key.
    static inline int keys = 0;
};

// The setting is built on the first call and shared from then on. Both benchmarks call this ahead
// of their timed loop, so either can run first, or alone, without the set-up being timed.
Setting& setting()
{
    static Setting s;
    return s;
}

// One iteration is one complete load: the level is created from a minimal record, load() starts
// the request, and processEntityList is called until the level reports that it is loaded.
void BM_LevelLoad(benchmark::State& state)
{
    setting();
    const int count = int(state.range(0));
    // Per load: the slowest full frame step over the mean of the full steps; the median over the loads.
    std::vector<double> spreads;
    for (auto _ : state) {
        JsonValue record = {{"id", count}, {"name", "Bench"}};
        auto level = game::Level::create(&record);
        level->load();
        double worst = 0, sum = 0;
        int steps = 0;
        while (!level->get_loaded()) {
            double start = threadMicros();
            // With a limit of 200 entities, 500 records make two full steps and a third for the
            // last 100. That third step ends the loop and is left out of the spread, though its
            // time still counts in the benchmark.
            level->processEntityList(game::Level::MAX_ENTITIES_PER_FRAME);
            double took = threadMicros() - start;
            // The step that finishes the load holds the rest of the records (or none): the full steps compare.
            if (level->get_loaded()) break;
            worst = std::max(worst, took);
            sum += took;
            ++steps;
        }
        benchmark::DoNotOptimize(level->entities.size());
        // From here to ResumeTiming the clock stands still, so neither the bookkeeping nor the
        // unloading and release of the level counts as loading time.
        state.PauseTiming();
        // Steps of 10, 10 and 16 microseconds have a mean of 12 and give 16 / 12 = 1.33; a
        // perfectly even load gives 1. When the first step already finishes the load there is no
        // full step, and the guard avoids a division by zero.
        if (steps) spreads.push_back(worst / (sum / steps));
        level->unload();
        level.reset();
        state.ResumeTiming();
    }
    std::sort(spreads.begin(), spreads.end());
    state.counters["records"] = count;
    // The middle element of the sorted list; for an even count it is the upper of the two middle
    // ones, so index 2 of four. The median keeps one disturbed load from deciding the figure.
    // Without any full step the counter is 0.
    state.counters["worst_step_over_mean"] = spreads.empty() ? 0 : spreads[spreads.size() / 2];
}

void BM_PlainParse(benchmark::State& state)
{
    // The argument must be one of the counts the setting has filed, because operator[] would
    // insert an empty text for any other. The reference stays valid as the setting lives until the
    // program ends.
    const std::string& text = setting().texts[int(state.range(0))];
    for (auto _ : state) {
        JsonValue list = Json::parse(text);
        double sum = 0;
        for (const auto& item : list) {
            const auto& r = item["entity"];
            // Reads all seven keys of the record and folds them into one sum, so that no lookup
            // can be dropped as unused. The name is taken by reference and counted by its length,
            // which avoids a string copy.
            sum += r["id"].get<double>() + r["entity_class_id"].get<double>() + r["grid_pos_x"].get<double>() +
                   r["grid_pos_y"].get<double>() + r["scale_x"].get<double>() + r["scale_y"].get<double>() +
                   double(r["name"].get_ref<const std::string&>().size());
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The arguments become part of the run names, such as BM_LevelLoad/5000, and main looks the
// medians up by exactly these names.
BENCHMARK(BM_LevelLoad)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParse)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The ratio lines of RatioMain, plus the per-record cost at 5,000 against 500 and the worst step.
class Reporter : public benchsupport::RatioReporter {
public:
    // Picks the step spread out of the runs, then passes them on to the base class, whose medians
    // main reads afterwards.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregate rows such as mean and standard deviation are skipped. With repetitions a later
        // run of the same name replaces the earlier value.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                // The plain parse sets no such counter, so the lookup must be able to fail without
                // adding one.
                auto found = run.counters.find("worst_step_over_mean");
                if (found != run.counters.end()) spread[run.benchmark_name()] = found->second.value;
            }
        RatioReporter::ReportRuns(runs);
    }
    std::map<std::string, double> spread;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints one ratio line from two medians. If either is zero or less the line is left out,
    // which also rules out a division by zero.
    auto ratio = [&](const std::string& a, const std::string& b, double scale, const char* label) {
        double ours = reporter.median(a), other = reporter.median(b);
        if (ours <= 0 || other <= 0) return;
        std::printf("ratio %s: %.3f\n", label, ours / other * scale);
    };
    ratio("BM_LevelLoad/5000", "BM_PlainParse/5000", 1, "BM_LevelLoad/5000 / BM_PlainParse/5000");
    // The larger level has ten times the records, hence the factor 0.1: 40 ms against 4 ms gives
    // 40 / 4 * 0.1 = 1, an equal cost per record. A value above 1 means that the cost per record
    // grows with the level.
    ratio("BM_LevelLoad/5000", "BM_LevelLoad/500", 0.1, "per record BM_LevelLoad/5000 / BM_LevelLoad/500");
    for (const auto& [name, value] : reporter.spread)
        std::printf("worst step / mean step %s: %.3f\n", name.c_str(), value);
    benchmark::Shutdown();
    return 0;
}
