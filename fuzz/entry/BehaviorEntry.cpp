#include "FuzzEntries.h"
#include "app/Grid.h"
#include "core/EntityClass.h"
#include "logic/Node.h"
#include "model/BehaviorComponent.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/Json.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace fuzzentry {

namespace {

using platform::runtime::Json;

std::shared_ptr<core::EntityClass> behaviorClass(bool uiLayer)
{
    auto made = core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699),
                                          uiLayer ? app::Grid::LAYER_UI : app::Grid::LAYER_FG);
    made->uiGlobalLayer = uiLayer;
    return made;
}

// The text the class's graph is saved as (what BehaviorComponent::save sends), or none when it has no graph.
std::optional<std::string> written(core::EntityClass& c)
{
    if (!c.behaviorComponent) return std::nullopt;
    return Json::stringify(c.behaviorComponent->document());
}

// Reads `json` into a fresh class and writes it; then reads what was written and writes again, twice: from the
// second text on, a save and a reload must change nothing. (The first reload may still drop what the input
// held but the written form cannot carry.) Every class is cleaned up. Returns the nodes the first read made.
size_t readWriteRead(const Json::Value& json, bool uiLayer, bool regenerateIds)
{
    auto first = behaviorClass(uiLayer);
    first->addBehaviorsFromJSON(json, regenerateIds);
    size_t nodes = first->behaviorComponent ? first->behaviorComponent->nodes.size() : 0;
    std::optional<std::string> text = written(*first);
    first->cleanup();
    for (int round = 0; round < 2 && text; ++round) {
        auto again = Json::tryParse(*text);
        if (!again) std::abort();
        auto next = behaviorClass(uiLayer);
        next->addBehaviorsFromJSON(*again, false);
        std::optional<std::string> back = written(*next);
        next->cleanup();
        if (round == 1 && back != text) {
            std::fprintf(stderr, "written:\n%s\nread back and written:\n%s\n", text->c_str(),
                         back ? back->c_str() : "(no graph)");
            std::abort();
        }
        text = back;
    }
    return nodes;
}

} // namespace

size_t readBehavior(std::string_view bytes)
{
    ensureSetting(true);
    auto parsed = Json::tryParse(std::string(bytes));
    if (!parsed) return 0;
    size_t nodes = readWriteRead(*parsed, false, false);
    readWriteRead(*parsed, false, true);
    readWriteRead(*parsed, true, false);
    readWriteRead(*parsed, true, true);
    logic::Node::cleanupAll();
    return nodes;
}

} // namespace fuzzentry
