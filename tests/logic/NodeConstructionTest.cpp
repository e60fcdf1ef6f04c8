// Nodes built from their stored objects: counts, place, name and group as stored or by default; ids "0", ""
// and absent renewed; extra stored ports; saved keys absent or unconvertible; port places and ids.

#include "GraphFixture.h"
#include "support/LogCapture.h"

#include <regex>

namespace graphtest {
namespace {

using NodeConstructionTest = GraphTest;

// Each record is built directly through the registry, without the reader, so the defaults seen
// here come from node construction itself.
TEST_F(NodeConstructionTest, CommonKeysAsStoredOrByDefault)
{
    // An absent name has no value at all, while an absent group is an empty text; the two
    // optionals keep these apart.
    struct Case {
        const char* name;
        const char* record;
        int inputs, outputs;
        double x, y;
        std::optional<std::string> nodeName;
        std::optional<std::string> group;
        bool freshId;
    };
    // Numbers are cut toward zero, so 12.9 gives 12 and -7.9 gives -7. A text count is read up to
    // its first non-digit, so "1x" gives 1, and a negative count gives no ports. A value of an
    // unusable type falls back to the default for an absent key. Group 0 becomes the text "0",
    // whereas id 0 is replaced.
    const Case cases[] = {
        {"all keys", R"({"inputCount":2,"outputCount":3,"name":"N","x":12.9,"y":-7.9,"group":"g1","id":"abc"})", 2, 3,
         12, -7, "N", "g1", false},
        {"no counts, place, name or group", R"({"id":"abc"})", 0, 0, 0, 0, std::nullopt, "", false},
        {"id 0", R"({"id":"0"})", 0, 0, 0, 0, std::nullopt, "", true},
        {"empty id", R"({"id":""})", 0, 0, 0, 0, std::nullopt, "", true},
        {"no id", R"({})", 0, 0, 0, 0, std::nullopt, "", true},
        {"legacy integer id and group 0", R"({"id":385,"group":0})", 0, 0, 0, 0, std::nullopt, "0", false},
        {"counts as texts", R"({"inputCount":"2","outputCount":"1x","id":"abc"})", 2, 1, 0, 0, std::nullopt, "", false},
        {"negative count", R"({"inputCount":-3,"outputCount":1,"id":"abc"})", 0, 1, 0, 0, std::nullopt, "", false},
        {"wrong key types", R"({"inputCount":{},"outputCount":[1],"name":[],"x":"far","y":{},"group":{},"id":{}})", 0,
         0, 0, 0, std::nullopt, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value data = Json::parse(c.record);
        auto n = logic::NodeRegistry::instance().create("test.Pass", *cls, &data);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(static_cast<int>(n->inputs.size()), c.inputs);
        EXPECT_EQ(static_cast<int>(n->outputs.size()), c.outputs);
        EXPECT_EQ(n->sprite->x(), c.x);
        EXPECT_EQ(n->sprite->y(), c.y);
        EXPECT_EQ(n->name, c.nodeName);
        EXPECT_EQ(n->get_group(), c.group);
        // A renewed id is 16 lowercase hex digits. A kept one is the stored value as text, so the
        // integer 385 comes back as "385".
        if (c.freshId)
            EXPECT_TRUE(std::regex_match(n->get_id(), std::regex("[0-9a-f]{16}"))) << n->get_id();
        else
            EXPECT_EQ(n->get_id(), Json::toText(data["id"]));
        n->cleanup();
    }
}

// A null record means a new node: port counts and name come from the type, and the group from the
// workbench in focus.
TEST_F(NodeConstructionTest, WithoutDataTheTypesCountsAFreshIdAndTheFocusedGroup)
{
    auto loose = logic::NodeRegistry::instance().create("test.Recorder", *cls, nullptr);
    EXPECT_EQ(loose->inputs.size(), 3u);
    EXPECT_EQ(loose->outputs.size(), 1u);
    EXPECT_EQ(loose->get_group(), "");
    EXPECT_EQ(loose->name, "Recorder");
    // The node made while this workbench is pushed takes its group id. The stack is shared state,
    // so it is emptied before the checks.
    auto wb = ui::Workbench::byGroupId(cls.get(), "bundle7");
    ui::Workbench::push(wb);
    auto inside = logic::NodeRegistry::instance().create("test.Pass", *cls, nullptr);
    ui::Workbench::popAll();
    EXPECT_EQ(inside->get_group(), "bundle7");
    EXPECT_NE(inside->get_id(), loose->get_id());
    loose->cleanup();
    inside->cleanup();
}

// Recorder defines three inputs; the record asks for four.
TEST_F(NodeConstructionTest, ExtraStoredPortsHaveNoNameAndPortsArePlacedWithDerivedIds)
{
    Value data = Json::parse(R"({"inputCount":4,"outputCount":1,"id":"ab12"})");
    auto n = logic::NodeRegistry::instance().create("test.Recorder", *cls, &data);
    ASSERT_EQ(n->inputs.size(), 4u);
    EXPECT_EQ(n->inputs[2]->name, "c");
    // The stored count wins over the type's own, and the port beyond the type's list is made
    // without a name.
    EXPECT_EQ(n->inputs[3]->name, std::nullopt);
    EXPECT_EQ(n->inputs[0]->get_id(), "ab12i0");
    EXPECT_EQ(n->outputs[0]->get_id(), "ab12o0");
    // Four inputs: body 72 high, gap (72 - 48) / 5 - 2 = 2, ports at 20 + (i + 1) * 2 + 16 i - 2.
    EXPECT_EQ(n->bodyHeight, 72);
    // By the sum above, the ports step by 18: 16 for the port and 2 for the gap, giving 20, 38, 56
    // and 74.
    std::vector<double> ys;
    for (const auto& p : n->inputs) ys.push_back(p->sprite->y());
    EXPECT_EQ(ys, (std::vector<double>{20, 38, 56, 74}));
    Value one = Json::parse(R"({"inputCount":1,"outputCount":1,"id":"x"})");
    auto single = logic::NodeRegistry::instance().create("test.Pass", *cls, &one);
    EXPECT_EQ(single->bodyHeight, 40);
    // With 12 per port in the same sum, the gap is (40 - 12) / 2 - 2 = 12, and the port lies at 20
    // + 12 - 2 = 30.
    EXPECT_EQ(single->inputs[0]->sprite->y(), 30);
    Value three = Json::parse(R"({"inputCount":3,"outputCount":1,"id":"y"})");
    auto triple = logic::NodeRegistry::instance().create("test.Pass", *cls, &three);
    EXPECT_EQ(triple->bodyHeight, 60);
    // Here the gap is (60 - 36) / 4 - 2 = 4, so the third port lies at 20 + 3 * 4 + 32 - 2 = 62.
    EXPECT_EQ(triple->inputs[2]->sprite->y(), 62);
    // Legacy per-port ids win over the derived ones.
    Value legacy = Json::parse(R"({"inputCount":1,"outputCount":1,"id":9,"inputs":[{"id":3}],"outputs":[{"id":4}]})");
    auto old = logic::NodeRegistry::instance().create("test.Pass", *cls, &legacy);
    // The stored numbers become texts; derived ids would have been "9i0" and "9o0".
    EXPECT_EQ(old->inputs[0]->get_id(), "3");
    EXPECT_EQ(old->outputs[0]->get_id(), "4");
    for (auto* node : {n.get(), single.get(), triple.get(), old.get()}) node->cleanup();
}

// A key that cannot be converted leaves its own field at the default and is logged, but the keys
// after it are still applied.
TEST_F(NodeConstructionTest, SavedKeysAbsentReadAsNullUnconvertibleLoggedOthersStillApply)
{
    struct Case {
        const char* record;
        std::optional<std::string> tag;
        int limit;
        bool quiet;
        bool logged;
    };
    // Simple values convert quietly: 5 becomes "5", "7" becomes 7, 1 becomes true and 2.9 becomes
    // 2. An object or array does not convert and is logged. A number beyond the int range is held
    // at the limit, so -1e300 gives the smallest int. Absent keys give null, 0 and false without a
    // log line.
    const Case cases[] = {
        {R"({"tag":"t","limit":3,"quiet":true})", "t", 3, true, false},
        {R"({})", std::nullopt, 0, false, false},
        {R"({"tag":5,"limit":"7","quiet":1})", "5", 7, true, false},
        {R"({"tag":{},"limit":2.9,"quiet":false})", std::nullopt, 2, false, true},
        {R"({"tag":"t","limit":[1],"quiet":"yes"})", "t", 0, false, true},
        {R"({"limit":-1e300})", std::nullopt, std::numeric_limits<int>::min(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        Value data = Json::parse(c.record);
        testsupport::LogCapture logs;
        // The cast is unchecked; it holds because "test.Recorder" is the type asked for.
        auto n =
            std::static_pointer_cast<Recorder>(logic::NodeRegistry::instance().create("test.Recorder", *cls, &data));
        EXPECT_EQ(n->get_tag(), c.tag);
        EXPECT_EQ(n->limit, c.limit);
        EXPECT_EQ(n->quiet, c.quiet);
        EXPECT_EQ(logs.contains(" unable to deserialize property:"), c.logged);
        EXPECT_EQ(logs.contains("... error info:"), c.logged);
        // The list of saved keys stays whole even when one of them failed to convert, so a later
        // save still writes all three.
        EXPECT_EQ(n->serialize, (std::vector<std::string>{"tag", "limit", "quiet"}));
        n->cleanup();
    }
}

// The order of keys is part of the written format, since round trips are compared as texts.
TEST_F(NodeConstructionTest, DataWritesCommonKeysThenSavedKeysInOrder)
{
    Value data = Json::parse(
        R"({"inputCount":3,"outputCount":1,"name":"R","x":90,"y":32,"group":"0","id":"r1","tag":"hi","limit":2})");
    auto n = logic::NodeRegistry::instance().create("test.Recorder", *cls, &data);
    // Two keys not in the record appear in the output: behaviorType, taken from the type created,
    // and quiet, written with its default false.
    EXPECT_EQ(Json::stringify(n->data()),
              R"({"inputCount":3,"outputCount":1,"name":"R","behaviorType":"test.Recorder","x":90,"y":32,"group":"0",)"
              R"("id":"r1","tag":"hi","limit":2,"quiet":false})");
    n->cleanup();
}

} // namespace
} // namespace graphtest
