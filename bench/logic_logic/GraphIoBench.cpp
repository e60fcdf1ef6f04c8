// A behaviour graph of 2,000 logic nodes (every logic type, a tenth of them inside bundles, about 1.5 links per
// node) read from its text through parse and addBehaviorsFromJSON, and written as the behaviour component
// prints it, against a raw parse and a raw print of the same text. The log is discarded.

#include "logic/NodeRegistry.h"
#include "logic/logic/LogicNodes.h"
#include "support/GraphBench.h"
#include "support/RatioMain.h"

#include <string>
#include <vector>

namespace {

using benchsupport::Value;

const std::vector<benchsupport::NodeKind>& kinds()
{
    static const std::vector<benchsupport::NodeKind> list = {
        {"logic.logic.Value", 3, 1, Value{{"startVal", 3}, {"tag", "score"}}},
        {"logic.logic.Switch", 3, 1, Value{{"_startVal", 1}}},
        {"logic.logic.FlipFlop", 2, 2, Value{{"loop", true}, {"initialState", 0}}},
        {"logic.logic.Gate", 2, 1, Value{{"gateType", "XOR"}}},
        {"logic.logic.Storage", 2, 1, Value{{"storageKey", "best"}}},
        {"logic.logic.Repeater", 2, 1, Value{{"repeatCount", 3}}},
        {"logic.logic.Random", 3, 1, Value{{"min", 1}, {"max", 6}}},
        {"logic.logic.DeviceCheck", 1, 3, Value::object()},
        {"logic.logic.Function", 1, 1, Value{{"mode", "Cosine"}}},
        {"logic.logic.Filter", 2, 2, Value{{"gateVal", 4}, {"mode", "less than"}}},
        {"logic.logic.Expression", 3, 1,
         Value{{"expression", "A * 2 + Math.floor(B / 3)"}, {"default0", 1}, {"default1", 2}, {"tag", "calc"}}},
        {"logic.logic.Ease", 2, 2, Value{{"duration", 30}, {"easing", "Sine"}}},
    };
    return list;
}

const std::string& text()
{
    // Three links for every two nodes: each node to the next, and every second one to the node two ahead.
    static const std::string t =
        benchsupport::graphText(kinds(), [](const benchsupport::PortCounts& ports, const benchsupport::AddLink& add) {
            const int count = static_cast<int>(ports.size());
            for (int i = 0; i + 1 < count; ++i) {
                add(i, i + 1, 0, 1);
                if (i % 2 == 0 && i + 2 < count) add(i, i + 2, 1, 0);
            }
        });
    return t;
}

void setUp()
{
    benchsupport::playOnly();
    logic::registerCoreNodes();
    logic::logic::registerLogicNodes();
}

const bool REGISTERED = benchsupport::registerGraphIo(text, setUp, [] {});

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_ReadGraph", "BM_RawParse"}, {"BM_WriteGraph", "BM_RawDump"}})
