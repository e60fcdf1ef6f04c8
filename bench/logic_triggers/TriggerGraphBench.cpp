// A behaviour graph of 2,000 trigger nodes (every trigger type, a tenth of them inside bundles, about 1.5 links
// per node into recorder-free sinks of the graph core) read from its text through parse and
// addBehaviorsFromJSON, and written as the behaviour component prints it, against a raw parse and a raw print
// of the same text. The log is discarded.

#include "logic/NodeRegistry.h"
#include "logic/triggers/TriggerNodes.h"
#include "support/GraphBench.h"
#include "support/RatioMain.h"
#include "ui/KeyHandler.h"

#include <string>
#include <vector>

namespace {

using benchsupport::Value;

const std::vector<benchsupport::NodeKind>& kinds()
{
    static const std::vector<benchsupport::NodeKind> list = {
        {"logic.triggers.Timer", 3, 1, Value{{"delay", 15}, {"count", 0}}},
        {"logic.triggers.Always", 0, 1, Value::object()},
        {"logic.triggers.Once", 0, 1, Value{{"resetOnLevelStart", true}}},
        {"logic.triggers.Shake", 0, 1, Value::object()},
        {"logic.triggers.Proximity", 0, 2,
         Value{{"targetEntityId", 0},
               {"threshold", 64},
               {"once", false},
               {"targetClassId", 2},
               {"nearestOnly", true},
               {"delay", 10},
               {"firstObject", false},
               {"allObjects", false}}},
        {"logic.triggers.MouseMove", 0, 2, Value::object()},
        {"logic.triggers.MouseClick", 0, 4, Value{{"global", false}, {"rightClick", true}}},
        {"logic.triggers.Keyboard", 0, 2, Value{{"keyCode", 37}, {"repeats", true}, {"delay", 2}}},
        {"logic.triggers.Collision", 0, 1,
         Value{{"targetClassId", 0},
               {"targetEntityId", 0},
               {"collisionFilter", 5},
               {"collideWithEntity", false},
               {"delay", 3}}},
        // A Timer takes inputs, so the links have somewhere to go.
        {"logic.triggers.Timer", 3, 1, Value{{"delay", 2}, {"count", 3}}},
    };
    return list;
}

const std::string& text()
{
    // Three links for every two nodes. Only the Timer has inputs: each node leads to the next Timer after it,
    // and every second node also to the Timer after that one.
    static const std::string t =
        benchsupport::graphText(kinds(), [](const benchsupport::PortCounts& ports, const benchsupport::AddLink& add) {
            const int count = static_cast<int>(ports.size());
            auto nextTimer = [&](int from) {
                for (int j = from + 1; j < count; ++j)
                    if (ports[static_cast<size_t>(j)].first > 0) return j;
                return -1;
            };
            for (int i = 0; i < count; ++i) {
                const int first = nextTimer(i);
                add(i, first, 0, i);
                if (i % 2 == 0 && first >= 0) add(i, nextTimer(first), 1, i + 1);
            }
        });
    return t;
}

void setUp()
{
    benchsupport::playOnly();
    logic::registerCoreNodes();
    logic::triggers::registerTriggerNodes();
}

const bool REGISTERED = benchsupport::registerGraphIo(text, setUp, [] { ui::KeyHandler::resetAll(); });

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_ReadGraph", "BM_RawParse"}, {"BM_WriteGraph", "BM_RawDump"}})
