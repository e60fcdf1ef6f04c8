// One signal through a chain of 1,000 linked pass-through nodes read from behaviour JSON (play-only, live mode
// off), against a chain of 1,000 plain objects each calling the next one's virtual method.

#include "app/Builder.h"
#include "core/IEntity.h"
#include "logic/IBehaviorHost.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "logic/Port.h"
#include "model/BehaviorComponent.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "support/RatioMain.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int CHAIN = 1000;

class BenchClass : public logic::IBehaviorHost {
public:
    int get_id() const override { return 1; }
    core::IEntityClass* get_parent() const override { return nullptr; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    bool inheritsFrom(int) const override { return false; }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return 1; }
    int get_rows() const override { return 1; }
    bool get_moves() const override { return false; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { }
    std::string get_name() const override { return "Bench"; }
    void dispatchBehaviorsAdded() override { }
};

class BenchEntity : public core::IEntity {
public:
    explicit BenchEntity(BenchClass* cls) : _class(cls) { }
    int get_id() const override { return 1; }
    std::optional<std::string> get_name() const override { return std::nullopt; }
    core::IEntityClass* get_entityClass() const override { return _class; }
    std::string toString() const override { return "[Entity]"; }
    std::shared_ptr<assets::Image> get_image() const override { return nullptr; }
    core::IEntity* get_attachedTo() const override { return nullptr; }
    core::IParticle* get_particle() const override { return nullptr; }
    math::Vector2D get_origin() override { return {}; }
    math::Vector2D get_fastOrigin() override { return {}; }
    void preRender() override { }

private:
    BenchClass* _class;
};

int received = 0;

class PassThrough : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        passIndices = {true};
        initNode(host, data, 1, 1);
    }
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        Node::evaluate(entity, value, inputIndex);
        if (outputs[0]->links.empty()) received = value;
        evaluateOutputs(entity, value, 0);
    }
};

void BM_NodeChain(benchmark::State& state)
{
    app::Builder::playOnly = true;
    app::Builder::live = false;
    auto& registry = logic::NodeRegistry::instance();
    if (!registry.has("bench.Pass")) registry.registerType<PassThrough>("bench.Pass", "Pass", "Bench");
    using Value = platform::runtime::Json::Value;
    Value nodes = Value::array();
    Value links = Value::array();
    for (int i = 0; i < CHAIN; ++i) {
        std::string id = "n" + std::to_string(i);
        nodes.push_back(Value{{"inputCount", 1},
                              {"outputCount", 1},
                              {"behaviorType", "bench.Pass"},
                              {"x", i},
                              {"y", 0},
                              {"id", id},
                              {"group", ""}});
        if (i) links.push_back(Value{{"input_id", id + "i0"}, {"output_id", "n" + std::to_string(i - 1) + "o0"}});
    }
    Value doc = Value{{"data", Value{{"behavior", Value{{"v", "2"}, {"nodes", nodes}, {"links", links}}}}}};
    auto quiet = platform::runtime::Log::setSink([](const std::string&) {});
    BenchClass cls;
    cls.addBehaviorsFromJSON(doc);
    platform::runtime::Log::setSink(quiet);
    logic::EntityPtr entity = std::make_shared<BenchEntity>(&cls);
    logic::Node* first = cls.behaviorComponent->nodes.begin()->first;
    int value = 0;
    for (auto _ : state) {
        first->evaluate(entity, ++value, 0);
        benchmark::DoNotOptimize(received);
    }
    if (received != value) state.SkipWithError("the signal did not reach the end of the chain");
    cls.cleanupBehaviors();
}
BENCHMARK(BM_NodeChain);

struct Plain {
    virtual ~Plain() = default;
    virtual void receive(int value) = 0;
};
struct PlainLink : Plain {
    Plain* next = nullptr;
    // Not inlined and opaque to the optimiser: one real virtual call per object, as a node delivery makes.
    [[gnu::noinline]] void receive(int value) override
    {
        benchmark::DoNotOptimize(value);
        if (!next) {
            received = value;
            return;
        }
        next->receive(value);
    }
};

void BM_PlainChain(benchmark::State& state)
{
    std::vector<std::unique_ptr<PlainLink>> chain;
    for (int i = 0; i < CHAIN; ++i) chain.push_back(std::make_unique<PlainLink>());
    for (int i = 0; i + 1 < CHAIN; ++i) chain[static_cast<size_t>(i)]->next = chain[static_cast<size_t>(i) + 1].get();
    Plain* first = chain[0].get();
    int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(first);
        first->receive(++value);
        benchmark::DoNotOptimize(received);
    }
}
BENCHMARK(BM_PlainChain);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_NodeChain", "BM_PlainChain"}})
