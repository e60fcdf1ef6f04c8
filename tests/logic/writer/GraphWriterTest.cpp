// The graph writer over every node type of the program: the saved text of a graph holding one node of each type
// (with bundles, a nested bundle and links between them) is exactly the text the tree-building writer printed,
// and on a large graph the printed text and the document tree agree byte for byte.

#include "app/Builder.h"
#include "app/Grid.h"
#include "app/NodeTypes.h"
#include "core/EntityClass.h"
#include "game/World.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "model/BehaviorComponent.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Json.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

const std::string FIXTURE = std::string(QUARVEL_FIXTURES) + "/logic/graphs/every_type.json";

// Reads in binary mode, so no line ending is translated and texts can be compared byte for byte. A
// file that can't be opened gives an empty string, which the first test checks for.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The application, stage and world are set up once for the suite, while each test gets a class of
// its own. The tests compare two routes from the same graph to text: text() directly, and
// document() printed by the JSON writer.
class GraphWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The raw pointer is owned by the suite and deleted in TearDownTestSuite. It may be null,
        // hence the check before the loop client is set.
        app_ = platform::app::Application::createHeadless(320, 240).release();
        stage_ = new std::shared_ptr<platform::display::Stage>(platform::display::Stage::create(320, 240));
        if (app_) app_->setLoopClient(stage_->get());
        app::Builder::bundled = false;
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Builder::live = false;
        app::Grid::set_size(32);
        app::registerNodeTypes();
        auto world = game::World::get_instance();
        world->user = std::make_shared<model::User>();
        (*stage_)->addChild(world);
    }
    static void TearDownTestSuite()
    {
        // The world goes first, then the stage it was added to, and last the application that was
        // given the stage as its loop client.
        game::World::releaseInstance();
        app::Builder::mode = 0;
        app::Builder::playOnly = false;
        delete stage_;
        delete app_;
    }
    void SetUp() override { cls = makeClass(); }
    void TearDown() override
    {
        cls->cleanup();
        logic::Node::cleanupAll();
    }
    static std::shared_ptr<core::EntityClass> makeClass()
    {
        return core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699),
                                         app::Grid::LAYER_FG);
    }
    std::string treeText() const { return Json::stringify(cls->behaviorComponent->document()); }
    std::string savedText() const { return cls->behaviorComponent->text(); }

    std::shared_ptr<core::EntityClass> cls;
    static inline platform::app::Application* app_ = nullptr;
    static inline std::shared_ptr<platform::display::Stage>* stage_ = nullptr;
};

// One node of every registered type as the palette makes it, placed at uneven places, a few inside a bundle
// with its input and output node (and a nested bundle), each linked on to the next node that takes a signal.
Value everyType(core::EntityClass& host)
{
    Value nodes = Value::array();
    Value links = Value::array();
    auto add = [&](Value record) { nodes.push_back(std::move(record)); };
    // The name has a non-ASCII letter and quotes, and the place a fraction and a negative number,
    // so escaping and number printing are both exercised.
    add(Value{{"inputCount", 1},
              {"outputCount", 1},
              {"name", "Bündel \"A\""},
              {"behaviorType", "logic.NodeGroup"},
              {"x", 12.5},
              {"y", -40},
              {"group", ""},
              {"id", "b0"},
              {"isMenuItem", false}});
    add(Value{{"inputCount", 0},
              {"outputCount", 0},
              {"name", "inner"},
              {"behaviorType", "logic.NodeGroup"},
              {"x", 3},
              {"y", 4},
              {"group", "b0"},
              {"id", "b1"},
              {"isMenuItem", false}});
    // The portId "b0i0" ties this node to input 0 of bundle b0, as "b0o0" ties the output node
    // below to its output 0.
    add(Value{{"inputCount", 0},
              {"outputCount", 1},
              {"behaviorType", "logic.NodeGroupInput"},
              {"x", 0},
              {"y", 0},
              {"group", "b0"},
              {"id", "bi"},
              {"portId", "b0i0"},
              {"tag", "in\tput"}});
    add(Value{{"inputCount", 1},
              {"outputCount", 0},
              {"behaviorType", "logic.NodeGroupOutput"},
              {"x", 200},
              {"y", 0},
              {"group", "b0"},
              {"id", "bo"},
              {"portId", "b0o0"},
              {"tag", "out"}});
    // Holds id, input count and output count for the linking loop. The nested bundle b1 is left
    // out as it has no ports.
    std::vector<std::pair<std::string, std::pair<int, int>>> ports{{"b0", {1, 1}}, {"bi", {0, 1}}, {"bo", {1, 0}}};
    int i = 0;
    for (const auto& entry : logic::NodeRegistry::instance().entries()) {
        // The bundle types were added by hand above, with the groups and port ids they need.
        if (entry.type.rfind("logic.NodeGroup", 0) == 0) continue;
        // A node is made without stored data only to read the record it saves by default, then
        // cleaned up. A type that yields no node is skipped without advancing i, so the ids have
        // no gaps.
        logic::NodePtr made = logic::NodeRegistry::instance().create(entry.type, host, nullptr);
        if (!made) continue;
        Value record = made->data();
        made->cleanup();
        const std::string id = "t" + std::to_string(i);
        record["behaviorType"] = entry.type;
        record["id"] = id;
        record["x"] = i * 37.25 - 300;
        record["y"] = (i % 7) * 12 + 0.5;
        // Index 0 divides by both 9 and 23 and goes to b0, since that test comes first; 9 and 18
        // follow it there, 23 goes to b1, and 1 stays outside the bundles.
        record["group"] = i % 9 == 0 ? "b0" : (i % 23 == 0 ? "b1" : "");
        ports.push_back({id, {Json::readInt(record, "inputCount"), Json::readInt(record, "outputCount")}});
        add(std::move(record));
        ++i;
    }
    // Links output 0 of each node to the next later node with an input, so links only run forward
    // in this list. For b0 (index 0), bi has no input and is passed over, so the link goes to bo
    // at input 0 % 1 = 0. Skipping nodes without inputs also keeps the modulo from dividing by
    // zero.
    for (size_t from = 0; from < ports.size(); ++from) {
        if (ports[from].second.second == 0) continue;
        for (size_t to = from + 1; to < ports.size(); ++to) {
            if (ports[to].second.first == 0) continue;
            links.push_back(Value{{"input_id", ports[to].first + "i" +
                                                   std::to_string(from % static_cast<size_t>(ports[to].second.first))},
                                  {"output_id", ports[from].first + "o0"}});
            break;
        }
    }
    return Value{{"data", Value{{"behavior", Value{{"v", "2"}, {"nodes", nodes}, {"links", links}}}}}};
}

TEST_F(GraphWriterTest, EveryNodeTypeIsSavedAsTheTreeWriterPrintedIt)
{
    // The fixture is written from the document tree, not from text(), so the comparison below
    // still sets one writer against the other. The temporary stream closes at the end of its
    // statement, before the file is read back.
    if (std::getenv("QUARVEL_WRITE_GRAPH_FIXTURE")) {
        auto maker = makeClass();
        maker->addBehaviorsFromJSON(everyType(*maker));
        std::ofstream(FIXTURE, std::ios::binary) << Json::stringify(maker->behaviorComponent->document());
        maker->cleanup();
    }
    const std::string expected = fileText(FIXTURE);
    ASSERT_FALSE(expected.empty()) << FIXTURE;
    cls->addBehaviorsFromJSON(Value{{"data", Json::parse(expected)}});
    EXPECT_EQ(savedText(), expected)
        << "if a node type's saved keys changed on purpose, run once with QUARVEL_WRITE_GRAPH_FIXTURE=1";
    EXPECT_EQ(treeText(), expected);
}

TEST_F(GraphWriterTest, ALargeMixedGraphPrintsAsItsTreeAndReadsBackToTheSameText)
{
    // Thirty pastes of the graph of every type: about 2,000 nodes with fresh ids, bundles and links among them.
    const Value copy = Value{{"data", Json::parse(fileText(FIXTURE))}};
    for (int i = 0; i < 30; ++i) cls->addBehaviorsFromJSON(copy, true);
    // Nodes are kept by key, so pastes that reused ids would not add up. Passing 1,900 with 30
    // copies takes more than 63 nodes from each on average.
    ASSERT_GT(cls->behaviorComponent->nodes.size(), 1900u);
    ASSERT_GT(cls->behaviorComponent->links.size(), 1700u);
    const std::string text = savedText();
    EXPECT_EQ(text, treeText());
    auto again = makeClass();
    again->addBehaviorsFromJSON(Value{{"data", Json::parse(text)}});
    EXPECT_EQ(again->behaviorComponent->links.size(), cls->behaviorComponent->links.size());
    // Equal text after reading back also covers the order of nodes and links, which the count
    // above can't show.
    EXPECT_EQ(again->behaviorComponent->text(), text);
    again->cleanup();
}

TEST_F(GraphWriterTest, TextsAndNumbersPrintAsTheJsonWriterPrintsThem)
{
    // Names and saved texts that need escaping or carry bad UTF-8, and places the 15-digit rule rounds.
    struct Case {
        const char* name;
        Value stored;
        double x;
    };
    // No expected text is given: a case passes when both writers agree. In the broken UTF-8 case,
    // C3 needs a continuation byte but meets a bracket, and FF occurs nowhere in UTF-8.
    const Case cases[] = {
        {"quote and backslash", "a\"b\\c", 0},
        {"control characters", "tab\tline\nbell\x07", -0.0},
        {"non-ASCII", "Bündel \xE2\x9C\x93", 1e14},
        {"broken UTF-8", "bad\xC3(\xFF", -123456789012345.0},
        {"empty", "", 1e16},
        {"plain", "plain text", 2.5e-7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the node of the previous case; without it the count of one below would fail from
        // the second case on.
        cls->cleanupBehaviors();
        Value record{{"inputCount", 1}, {"outputCount", 1}, {"name", c.stored}, {"behaviorType", "logic.logic.Value"},
                     {"x", c.x},        {"y", 0.5},         {"group", ""},      {"id", "n"},
                     {"tag", c.stored}};
        cls->addBehaviorsFromJSON(
            Value{{"data", Value{{"behavior", Value{{"v", "2"}, {"nodes", Value::array({record})}}}}}});
        ASSERT_EQ(cls->behaviorComponent->nodes.size(), 1u);
        logic::Node& node = *cls->behaviorComponent->nodes.begin()->second;
        // Sets the place on the sprite directly, so both writers start from exactly this number
        // whatever reading the record made of it.
        node.sprite->setX(c.x);
        EXPECT_EQ(savedText(), treeText());
    }
}

} // namespace
