// HUD nodes read from stored graphs with keys of the wrong type or value: each bad key is reported and takes the
// default, the node and the rest of the graph stay usable, and what is saved again reads back the same.

#include "HudFixture.h"
#include "logic/hud/Alert.h"
#include "logic/hud/Bar.h"
#include "logic/hud/Label.h"

using namespace hudtest;
using logic::hud::Alert;
using logic::hud::Bar;
using logic::hud::Label;

namespace {

// The graph document of the behaviour reader around the node records.
Value graphOf(Value nodes)
{
    // The links array stays empty, so the nodes are read side by side and no signal runs between
    // them. The reader's version is stored as text, not as a number.
    Value doc = Value::object();
    doc["data"] = Value{{"behavior", Value{{"v", "2"}, {"nodes", std::move(nodes)}, {"links", Value::array()}}}};
    return doc;
}

} // namespace

TEST_F(HudTest, BadStoredKeysAreLoggedOnceAndTakeTheirDefaults)
{
    // One row is one stored record: the extra keys go on top of the basic record, the logged text
    // must occur exactly once in the log, and the check gets the node as its base type.
    struct Case {
        const char* what;
        std::string type;
        int inputs, outputs;
        Value extra;
        std::string logged;
        std::function<void(logic::Node&)> check;
    };
    const std::vector<Case> cases = {
        {"comp_x a text",
         Label::TYPE,
         4,
         4,
         {{"comp_x", "120"}, {"comp_y", 40}, {"text", "ok"}},
         "comp_x",
         [](logic::Node& n) {
             // The text "120" is not turned into the number 120; the key falls back to 0 while
             // comp_y beside it is still read. A node of another type would make the reference
             // cast throw and fail the test.
             auto& l = dynamic_cast<Label&>(n);
             EXPECT_EQ(l.get_comp_x(), 0);
             EXPECT_EQ(l.get_comp_y(), 40);
             EXPECT_EQ(l.get_text(), std::optional<std::string>("ok"));
         }},
        {"fontName a number",
         Label::TYPE,
         4,
         4,
         {{"fontName", 12}, {"scale", 10}},
         "fontName",
         [](logic::Node& n) {
             auto& l = dynamic_cast<Label&>(n);
             EXPECT_EQ(l.get_fontName(), std::optional<std::string>("oduda"));
             EXPECT_EQ(l.get_scale(), 10);
         }},
        {"fontName unknown",
         Label::TYPE,
         4,
         4,
         {{"fontName", "../../etc/passwd"}, {"scale", 10}},
         "unknown label font",
         [](logic::Node& n) {
             // Being a text is not enough for a font name: it must also be one the label knows,
             // and a path is not, so the default stands.
             EXPECT_EQ(dynamic_cast<Label&>(n).get_fontName(), std::optional<std::string>("oduda"));
         }},
        {"textColor no number",
         Label::TYPE,
         4,
         4,
         {{"textColor", "red"}},
         "textColor",
         [](logic::Node& n) {
             // The default colour is random, so only its opaque top byte can be checked.
             EXPECT_EQ(dynamic_cast<Label&>(n).get_textColor() >> 24, 0xFFu) << "the random default";
         }},
        {"max null",
         Bar::TYPE,
         1,
         1,
         {{"val", 3}, {"max", nullptr}},
         "max",
         [](logic::Node& n) {
             // A key that is present but null counts as a bad value, not as 0, so max becomes 10
             // and val keeps its stored 3.
             EXPECT_EQ(dynamic_cast<Bar&>(n).get_max(), 10);
             EXPECT_EQ(dynamic_cast<Bar&>(n).get_val(), 3);
         }},
        {"barColor an object",
         Bar::TYPE,
         1,
         1,
         {{"val", 3}, {"max", 10}, {"barColor", Value{{"r", 1}}}},
         "barColor",
         [](logic::Node& n) { EXPECT_EQ(dynamic_cast<Bar&>(n).get_barColor() >> 24, 0xFFu); }},
        {"bgColor a text",
         Alert::TYPE,
         1,
         1,
         {{"header", "H"}, {"bgColor", "#ff0000"}},
         "bgColor",
         [](logic::Node& n) {
             EXPECT_EQ(dynamic_cast<Alert&>(n).get_bgColor(), 0x202020);
             EXPECT_EQ(dynamic_cast<Alert&>(n).get_header(), std::optional<std::string>("H"));
         }},
    };
    openLevel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto cls = makeClass();
        Value bad = record(c.type, "bad", c.inputs, c.outputs, c.extra);
        Value good = record(Bar::TYPE, "good", 1, 1, {{"val", 7}, {"max", 10}, {"comp_x", 5}});
        testsupport::LogCapture log;
        // The bad record comes first, so a reader that gave up on it would never get to the good
        // one.
        cls->addBehaviorsFromJSON(graphOf(Value::array({bad, good})));
        ASSERT_NE(cls->behaviorComponent, nullptr);
        logic::Node* badNode = nullptr;
        logic::Node* goodNode = nullptr;
        // The map is keyed by node pointer, so the two nodes are found by their stored ids.
        for (const auto& [key, n] : cls->behaviorComponent->nodes) {
            if (n->get_id() == "bad") badNode = key;
            if (n->get_id() == "good") goodNode = key;
        }
        ASSERT_NE(badNode, nullptr);
        ASSERT_NE(goodNode, nullptr) << "the rest of the graph is read";
        EXPECT_EQ(log.count(c.logged), 1u) << "one report naming the key";
        c.check(*badNode);
        auto& other = dynamic_cast<Bar&>(*goodNode);
        EXPECT_EQ(other.get_val(), 7);
        EXPECT_EQ(other.get_comp_x(), 5);
        // Read back from what it saves, the node is the same.
        Value again = badNode->data();
        auto copyClass = makeClass();
        // The copy is read from what the bad node saves. Comparing the two as JSON text covers
        // every saved key, including a random default colour, which has to be read back and not
        // drawn again.
        auto copy = logic::NodeRegistry::instance().create(c.type, *copyClass, &again);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Json::stringify(copy->data()), Json::stringify(again));
        // The copy was made straight from the registry and belongs to no class's graph, so the
        // test cleans it up itself.
        copy->cleanup();
    }
}
