// One signal through a chain of 1,000 linked pass-through nodes read from behaviour JSON (play-only, live mode
// off), against a chain of 1,000 plain objects each calling the next one's virtual method.

#include "logic/NodeRegistry.h"
#include "logic/Port.h"
#include "support/GraphBench.h"
#include "support/RatioMain.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int CHAIN = 1000;

// The end of either chain stores the value here, which gives both benchmarks a visible result.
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
        // The last node has nothing linked to its output, so this is where the signal ends and is
        // recorded; the other nodes just pass it on.
        if (outputs[0]->links.empty()) received = value;
        evaluateOutputs(entity, value, 0);
    }
};

void BM_NodeChain(benchmark::State& state)
{
    benchsupport::playOnly();
    auto& registry = logic::NodeRegistry::instance();
    // The library may call this function several times while it settles the iteration count, so
    // the type is registered on the first call and found on later ones.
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
        // Input 0 of a node is linked to output 0 of the one before: for i = 3, "n3i0" to "n2o0".
        // Node 0 has no predecessor, which makes 999 links for 1,000 nodes.
        if (i) links.push_back(Value{{"input_id", id + "i0"}, {"output_id", "n" + std::to_string(i - 1) + "o0"}});
    }
    Value doc = Value{{"data", Value{{"behavior", Value{{"v", "2"}, {"nodes", nodes}, {"links", links}}}}}};
    benchsupport::BenchClass cls;
    {
        // Silences the log for the reading of the graph, until the end of this block.
        benchsupport::QuietLog quiet;
        cls.addBehaviorsFromJSON(doc);
    }
    logic::EntityPtr entity = std::make_shared<benchsupport::BenchEntity>(&cls);
    logic::Node* first = cls.behaviorComponent->nodes.begin()->first;
    int value = 0;
    for (auto _ : state) {
        first->evaluate(entity, ++value, 0);
        benchmark::DoNotOptimize(received);
    }
    // A broken chain would look fast, so the run is reported as an error unless the last value
    // sent has arrived.
    if (received != value) state.SkipWithError("the signal did not reach the end of the chain");
    cls.cleanupBehaviors();
}
BENCHMARK(BM_NodeChain);

struct Plain {
    virtual ~Plain() = default;
    virtual void receive(int value) = 0;
};
struct PlainLink : Plain {
    // Not owned: the vector in BM_PlainChain holds the objects. Null marks the end of the chain.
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
    // Stops one short of the end, so the last object keeps its null pointer.
    for (int i = 0; i + 1 < CHAIN; ++i) chain[static_cast<size_t>(i)]->next = chain[static_cast<size_t>(i) + 1].get();
    Plain* first = chain[0].get();
    int value = 0;
    for (auto _ : state) {
        // Hides from the optimiser which object the pointer refers to, so that the first call
        // stays virtual too.
        benchmark::DoNotOptimize(first);
        first->receive(++value);
        benchmark::DoNotOptimize(received);
    }
}
BENCHMARK(BM_PlainChain);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_NodeChain", "BM_PlainChain"}})
