#pragma once
// What the logic node tests share: real entity classes and entities running graphs read from behaviour JSON
// in a play-only build, the graph tests' Recorder (it records every value it receives with its entity), and
// helpers that write node records of the logic types with their usual port counts.

#include "app/Builder.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/World.h"
#include "logic/GraphFixture.h"
#include "logic/logic/LogicNodes.h"
#include "platform/display/BitmapData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace logictest {

using graphtest::Hit;
using graphtest::hits;
using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

inline std::pair<int, int> portCounts(const std::string& type)
{
    static const std::map<std::string, std::pair<int, int>> counts = {
        {"logic.logic.Value", {3, 1}},      {"logic.logic.Switch", {3, 1}},
        {"logic.logic.FlipFlop", {2, 2}},   {"logic.logic.Gate", {2, 1}},
        {"logic.logic.Storage", {2, 1}},    {"logic.logic.Repeater", {2, 1}},
        {"logic.logic.Random", {3, 1}},     {"logic.logic.DeviceCheck", {1, 3}},
        {"logic.logic.Function", {1, 1}},   {"logic.logic.Filter", {2, 2}},
        {"logic.logic.Expression", {3, 1}}, {"logic.logic.Ease", {2, 2}},
        {"test.Recorder", {3, 1}},          {"test.Pulse", {0, 1}}};
    auto at = counts.find(type);
    return at == counts.end() ? std::pair<int, int>{1, 1} : at->second;
}

// A node record of `type` with its usual port counts; `extra` adds or replaces keys.
inline Value node(const std::string& type, const std::string& id, double x = 0, double y = 0,
                  Value extra = Value::object())
{
    auto [in, out] = portCounts(type);
    Value n = Value::object();
    n["inputCount"] = in;
    n["outputCount"] = out;
    n["name"] = type;
    n["behaviorType"] = type;
    n["x"] = x;
    n["y"] = y;
    n["group"] = "";
    n["id"] = id;
    for (const auto& [k, v] : extra.items()) n[k] = v;
    return n;
}

// A Recorder tagged with its id that keeps what it gets (passes nothing on).
inline Value recorder(const std::string& id, double x = 500, double y = 0)
{
    return node("test.Recorder", id, x, y, Value{{"tag", id}, {"quiet", true}});
}

// One signal into a node: the input index and the value.
struct Step {
    int input;
    int value;
};

using graphtest::graph;
using graphtest::link;

class LogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic::logic::registerLogicNodes();
        graphtest::registerTestNodes();
        app::Builder::playOnly = true;
        app::Builder::live = false;
        app::Builder::mode = app::Builder::PLAY_MODE;
        game::World::frame = 1;
        hits().clear();
        cls = makeClass(5, "Hero");
        entity = place(cls, 1);
    }
    void TearDown() override
    {
        for (auto& c : classes) c->cleanup();
        logic::Node::cleanupAll();
        logic::LiveMode::reset();
        ui::Workbench::forgetAll();
        app::Builder::playOnly = false;
        app::Builder::live = false;
        app::Builder::mode = 0;
        game::World::frame = 0;
    }

    core::EntityClassPtr makeClass(int id, const std::string& className,
                                   const std::string& persistence = core::EntityClass::PERSIST_NONE)
    {
        auto c = core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF808080), 1);
        c->unmarshallFromJSON(Json::parse(R"({"id": )" + std::to_string(id) + R"(, "name": ")" + className + "\"}"));
        c->persistence = persistence;
        classes.push_back(c);
        return c;
    }
    core::EntityPtr place(const core::EntityClassPtr& c, int id)
    {
        auto e = c->createEntity(0, 0, false);
        e->set_id(id);
        return e;
    }
    void read(const Value& doc, const core::EntityClassPtr& c = nullptr) { (c ? c : cls)->addBehaviorsFromJSON(doc); }
    // The node of that id in the class's graph.
    template <typename T = logic::Node> T* nodeById(const std::string& id, const core::EntityClassPtr& c = nullptr)
    {
        auto& owner = c ? c : cls;
        if (!owner->behaviorComponent) return nullptr;
        for (const auto& [key, n] : owner->behaviorComponent->nodes)
            if (n->get_id() == id) return dynamic_cast<T*>(key);
        return nullptr;
    }
    // Sends `value` into input `input` of the node `id` for `e` (the class's first entity by default).
    void send(const std::string& id, int value, int input, const core::EntityPtr& e = nullptr)
    {
        nodeById(id)->evaluate(e ? e : entity, value, input);
    }
    // The values the recorder `tag` received, in order.
    std::vector<int> got(const std::string& tag, int entityId = 0) const
    {
        std::vector<int> values;
        for (const auto& h : hits())
            if (h.node == tag && (entityId == 0 || h.entity == entityId)) values.push_back(h.value);
        return values;
    }
    // One processed frame: the frame number moves on and the class polls its triggers for each entity.
    void frame(const std::vector<core::EntityPtr>& entities, const core::EntityClassPtr& c = nullptr)
    {
        ++game::World::frame;
        for (const auto& e : entities) {
            e->running = true;
            (c ? c : cls)->think(e, game::World::frame / 30.0);
            e->running = false;
        }
    }

    // The node is lit by live play.
    static bool lit(const logic::Node* n)
    {
        const auto& list = logic::LiveMode::liveNodes;
        return std::find(list.begin(), list.end(), n) != list.end();
    }

    std::vector<core::EntityClassPtr> classes;
    core::EntityClassPtr cls;
    core::EntityPtr entity;
};

} // namespace logictest
