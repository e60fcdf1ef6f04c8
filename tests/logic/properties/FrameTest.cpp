// What every node type of the package shares: its registration (dotted name, palette label, group), its label,
// ports, pass-through marks and icon; a palette node's saved defaults; the empty value of a key a stored
// object lacks; a value that cannot be converted (logged, default kept); data followed by a fresh read giving
// the same settings; the older "::" type names; and stored nodes with wrong keys amid a graph that still plays.

#include "ActionFixture.h"
#include "logic/properties/Extractor.h"
#include "logic/properties/Position.h"

namespace actiontest {
namespace {

// Holds one table row per node type and runs the same checks over the whole table: creation
// through the registry, reading stored objects, and handling a value that does not convert. A node
// created without a stored object takes its palette defaults, one created from an object takes
// what the object says, and the two differ for keys the object lacks. The last two tests leave the
// table and build real graphs, to show that older names and wrong keys also work through the
// normal loading path.
struct NodeType {
    // The type name and the label are separate: logic.properties.Physics is shown as "Velocity"
    // and logic.properties.Scale as "Size".
    const char* type;
    const char* label;
    const char* group;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    // One flag per input, in input order. For RaycCast only the third is set, so signals to its
    // first two inputs are not passed through.
    std::vector<bool> pass;
    const char* icon;
    // The saved keys of a palette node, in order, with their defaults.
    Value defaults;
    // A stored object lacking every key reads as these.
    Value empty;
    // One key with a value that cannot be converted; its default stays.
    const char* badKey;
    // Used only with a badKey. Types that save no keys have null for both and are skipped by the
    // conversion test.
    Value badValue;
};

// The table is built on the first call and then kept, so the returned reference and the loops over
// it stay valid. A node type is covered by the table tests only once it has a row here.
const std::vector<NodeType>& nodeTypes()
{
    // Rows are filled by position, so the values must follow the order of the struct's fields, and
    // a new field needs a value in the same place in every row. Defaults and empty values differ
    // in two rows: Position has pixelUnits true against false, and RayCast has length 32 against
    // 0.
    static const std::vector<NodeType> types = {
        {"logic.properties.Position",
         "Position",
         "Properties",
         {"x", "y", "+x", "+y"},
         {"x out", "y out"},
         {true, true, true, true},
         "transform_move.png",
         Value{{"pixelUnits", true}, {"resetVelocity", false}},
         Value{{"pixelUnits", false}, {"resetVelocity", false}},
         "pixelUnits",
         "yes"},
        {"logic.properties.Rotation",
         "Rotation",
         "Properties",
         {"set", "add"},
         {"out", "out"},
         {true, true},
         "rotation.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.properties.Scale",
         "Size",
         "Properties",
         {"%", "x", "y"},
         {"out", "out", "out"},
         {true, true, true},
         "transform_scale.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.properties.Alpha",
         "Alpha",
         "Properties",
         {"%"},
         {"out"},
         {true},
         "alpha.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.properties.Flip",
         "Flip",
         "Properties",
         {"flip", "back", "toggle"},
         {"out", "out", "out"},
         {true, true, true},
         "flip.png",
         Value{{"vertical", false}, {"globalAxis", false}},
         Value{{"vertical", false}, {"globalAxis", false}},
         "globalAxis",
         Value::array({1})},
        {"logic.properties.Enabled",
         "Enabled",
         "Properties",
         {"true", "false"},
         {"out", "out"},
         {true, true},
         "enabled.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.properties.Colors",
         "Colors",
         "Properties",
         {"red", "green", "blue", "alpha"},
         {"out", "out", "out", "out"},
         {true, true, true, true},
         "color_swatch.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.properties.Blending",
         "Blending",
         "Properties",
         {"mode"},
         {"out"},
         {true},
         "spectrum_absorption.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.properties.Animation",
         "Animation",
         "Properties",
         {"start", "stop", "go to"},
         {"play", "done"},
         {true, true},
         "film.png",
         Value{{"animationName", nullptr},
               {"loop", false},
               {"playAll", false},
               {"priority", 0},
               {"lastFrameSticky", false}},
         Value{{"animationName", nullptr},
               {"loop", false},
               {"playAll", false},
               {"priority", 0},
               {"lastFrameSticky", false}},
         "priority",
         Value{{"level", 3}}},
        {"logic.properties.Extractor",
         "Extractor",
         "Properties",
         {"extract"},
         {"value"},
         {true},
         "external.png",
         Value{{"targetId", 0}, {"prop", nullptr}},
         Value{{"targetId", 0}, {"prop", nullptr}},
         "prop",
         "colour"},
        {"logic.properties.Physics",
         "Velocity",
         "Properties",
         {"x", "y", "forward"},
         {"out", "out", "out"},
         {true, true, true},
         "speedometer.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.properties.Material",
         "Material",
         "Properties",
         {"friction", "bounce", "density"},
         {"out", "out", "out"},
         {true, true, true},
         "soil_layers.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.components.Motor",
         "Motor",
         "Components",
         {"x", "y", "forward"},
         {"out", "out", "out"},
         {true, true, true},
         "gears.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.components.Impulse",
         "Impulse",
         "Components",
         {"x", "y", "forward"},
         {"out", "out", "out"},
         {true, true, true},
         "spring.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.components.PointAt",
         "PointAt",
         "Components",
         {"x", "y"},
         {"rot"},
         {true, true},
         "hand_point.png",
         Value::object(),
         Value::object(),
         nullptr,
         nullptr},
        {"logic.components.RayCast",
         "RayCast",
         "Components",
         {"angle", "length", "cast"},
         {"hit", "miss"},
         {false, false, true},
         "arrow_out.png",
         Value{{"targetClassId", 0}, {"direction", 0}, {"length", 32}},
         Value{{"targetClassId", 0}, {"direction", 0}, {"length", 0}},
         "length",
         "long"},
    };
    return types;
}

using FrameTest = ActionGame;

// The saved keys of a node's data, in order.
Value savedKeys(const logic::Node& n)
{
    Value out = Value::object();
    auto all = n.data();
    // Copying by the node's own list leaves out the rest of its data, such as its id and ports,
    // and fixes the order of the keys. The callers compare the result as text, so a changed order
    // fails just as a changed value does.
    for (const auto& key : n.serialize) out[key] = all[key];
    return out;
}

TEST_F(FrameTest, EveryTypeIsRegisteredWithItsLabelPortsIconAndDefaults)
{
    auto& registry = logic::NodeRegistry::instance();
    auto host = cls(11);
    for (const auto& t : nodeTypes()) {
        SCOPED_TRACE(t.type);
        const auto* entry = registry.entry(t.type);
        // A failed ASSERT ends the whole test, so the types after this one in the table go
        // unchecked until it is mended.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->label, t.label);
        EXPECT_EQ(entry->group, t.group);
        // The null in place of a stored object asks for a palette node, which is why the saved
        // keys are compared with the defaults further down and not with the empty values.
        auto n = registry.create(t.type, *host, nullptr);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->name, t.label);
        EXPECT_EQ(n->inputNames, t.inputs);
        EXPECT_EQ(n->outputNames, t.outputs);
        EXPECT_EQ(n->passIndices, t.pass);
        EXPECT_EQ(n->inputs.size(), t.inputs.size());
        EXPECT_EQ(n->outputs.size(), t.outputs.size());
        // The list of flags was compared above; this checks that the flags also reached the ports
        // themselves. An input beyond the end of the list counts as not passing through.
        for (size_t i = 0; i < n->inputs.size(); ++i)
            EXPECT_EQ(n->inputs[i]->passThrough, i < t.pass.size() && t.pass[i]);
        EXPECT_EQ(n->iconName, t.icon);
        EXPECT_EQ(Json::stringify(savedKeys(*n)), Json::stringify(t.defaults));
        n->cleanup();
    }
}

TEST_F(FrameTest, StoredObjectsLackingKeysReadTheEmptyValuesAndDataReadsBackTheSame)
{
    auto host = cls(11);
    auto& registry = logic::NodeRegistry::instance();
    for (const auto& t : nodeTypes()) {
        SCOPED_TRACE(t.type);
        // The object gets an id and port counts but no settings, so every saved key is missing.
        // Such a key reads as its empty value and not as the palette default: RayCast gets length
        // 0, not 32.
        Value stored = node(t.type, "n1", static_cast<int>(t.inputs.size()), static_cast<int>(t.outputs.size()));
        auto n = registry.create(t.type, *host, &stored);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(Json::stringify(savedKeys(*n)), Json::stringify(t.empty));

        // A palette node's settings written and read again.
        auto fresh = registry.create(t.type, *host, nullptr);
        Value saved = fresh->data();
        auto again = registry.create(t.type, *host, &saved);
        // This compares the complete data, not just the saved keys, so the id, the ports and
        // anything else a node writes must also survive the round trip.
        EXPECT_EQ(Json::stringify(again->data()), Json::stringify(saved));
        for (auto* each : {n.get(), fresh.get(), again.get()}) each->cleanup();
    }
}

TEST_F(FrameTest, ValuesThatCannotBeConvertedAreLoggedAndKeepTheDefault)
{
    auto host = cls(11);
    auto& registry = logic::NodeRegistry::instance();
    for (const auto& t : nodeTypes()) {
        if (!t.badKey) continue;
        SCOPED_TRACE(t.type);
        Value stored = node(t.type, "bad", static_cast<int>(t.inputs.size()), static_cast<int>(t.outputs.size()));
        // The object is filled with valid settings first, and then one is spoiled. Keys left out
        // would read as their empty values, and the comparison with the defaults could fail for a
        // reason other than the bad value.
        for (const auto& [key, value] : t.defaults.items()) stored[key] = value;
        stored[t.badKey] = t.badValue;
        // The conversion happens while the node is created, so the capture has to be in place
        // before that call. One bad value writes two lines, the key's name and the error details.
        testsupport::LogCapture log;
        auto n = registry.create(t.type, *host, &stored);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(log.count(std::string(" unable to deserialize property:") + t.badKey), 1u);
        EXPECT_EQ(log.count("... error info:"), 1u);
        // A value that fails to convert is not treated like a missing key: with "long" as its
        // length RayCast keeps 32, where a missing length would give 0.
        EXPECT_EQ(Json::stringify(savedKeys(*n)), Json::stringify(t.defaults)) << "the default stays";
        n->cleanup();
    }
}

TEST_F(FrameTest, OlderTypeNamesReachTheSameClasses)
{
    build(11, Value::array({node("logic.properties::Position", "old", 4, 2, Value{{"pixelUnits", true}}),
                            node("logic.components::RayCast", "oldray", 3, 2)}));
    // The cast gives null both for a node that was not created and for one of another class, so
    // this single check covers both.
    EXPECT_NE(dynamic_cast<logic::properties::Position*>(nodeById(11, "old")), nullptr);
    EXPECT_NE(nodeById(11, "oldray"), nullptr);
}

TEST_F(FrameTest, WrongStoredKeysGetTheirDefaultsAndTheRestOfTheGraphPlays)
{
    // Starts before the build because the stored settings are converted during it.
    testsupport::LogCapture log;
    build(
        19,
        Value::array({node("logic.properties.Position", "pos", 4, 2, Value{{"pixelUnits", "yes"}}),
                      node("logic.properties.Animation", "anim", 3, 2,
                           Value{{"animationName", "fly"}, {"priority", Value{{"a", 1}}}}),
                      node("logic.properties.Extractor", "ex", 1, 1, Value{{"targetId", nullptr}, {"prop", "weight"}}),
                      recorder("x"), recorder("play"), recorder("value")}),
        Value::array({link("pos", 0, "x"), link("anim", 0, "play"), link("ex", 0, "value")}));
    EXPECT_EQ(log.count(" unable to deserialize property:"), 3u) << "pixelUnits, priority and prop";
    auto* pos = static_cast<logic::properties::Position*>(nodeById(19, "pos"));
    // The palette default holds after the failed conversion; had the key been absent, this would
    // be false.
    EXPECT_TRUE(pos->pixelUnits);
    auto* ex = static_cast<logic::properties::Extractor*>(nodeById(19, "ex"));
    // The stored null reads as 0 and adds no log line, which is why the count above is three and
    // not four. With 0 the node reads its own entity.
    EXPECT_EQ(ex->targetId, 0);
    EXPECT_FALSE(ex->prop.has_value());

    signal(19, "pos", 110, 300, 0);
    signal(19, "anim", 110, 2, 0);
    signal(19, "ex", 110, 2, 0);
    EXPECT_EQ(valuesOf("x"), std::vector<int>{300});
    EXPECT_EQ(valuesOf("play"), std::vector<int>{2}) << "an unknown animation still passes start on";
    // Without a property to read, the node still sends a 0, so whatever follows it in the graph
    // runs.
    EXPECT_EQ(valuesOf("value"), std::vector<int>{0});
}

} // namespace
} // namespace actiontest
