// The Extractor node: its own entity's position truncated toward zero, opacity after an Alpha node, rotation and
// velocity; another entity looked up once per reset, a missing id logged on every signal, a negative id reading
// its own entity, a target released since it was found and a target only out of play.

#include "logic/properties/Extractor.h"

#include "ActionFixture.h"

namespace actiontest {
namespace {

// Builds small graphs of Extractor nodes that feed a recorder, signals them, and compares the
// values sent with the state set on the entities beforehand. Where another entity is the target,
// the log lines serve as the probe: the number of "extract searched:" lines tells whether the node
// used the target it remembered or looked through the level again. Log counts therefore depend on
// where a capture starts and on the order of the signals before it.
class ExtractorTest : public ActionGame {
protected:
    // A target of 0 means the entity the signal runs for, a positive id names another entity, and
    // a negative id also ends up at the running entity.
    Value extractor(const std::string& id, int target, const char* prop)
    {
        return node("logic.properties.Extractor", id, 1, 1, Value{{"targetId", target}, {"prop", prop}});
    }
    // The cast is unchecked, so the id must belong to an Extractor in that class's graph.
    logic::properties::Extractor* extractorNode(int classId, const std::string& id)
    {
        return static_cast<logic::properties::Extractor*>(nodeById(classId, id));
    }
};

TEST_F(ExtractorTest, OwnEntityPropertiesTruncateTowardZero)
{
    build(
        11,
        Value::array({extractor("x", 0, "x"), extractor("y", 0, "y"), extractor("rot", 0, "rotation"),
                      extractor("vx", 0, "x velocity"), extractor("vy", 0, "y velocity"),
                      extractor("alpha", 0, "alpha"), node("logic.properties.Alpha", "fade", 1, 1), recorder("value")}),
        Value::array({link("x", 0, "value"), link("y", 0, "value"), link("rot", 0, "value"), link("vx", 0, "value"),
                      link("vy", 0, "value"), link("alpha", 0, "value")}));
    // These values tell truncation from rounding down: -3.5 must give -3, where rounding down
    // would give -4, and the -7.5 set below must give -7.
    nape(101).moveTo(100.7, -3.5, true);
    nape(101).set_velocityX(2.9);
    nape(101).set_velocityY(-7.5);
    entity(101)->rotate(-45, false, true);
    signal(11, "fade", 101, 50, 0);
    struct Row {
        const char* node;
        int value;
    } rows[] = {{"x", 100}, {"y", -3}, {"rot", -45}, {"vx", 2}, {"vy", -7}, {"alpha", 50}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.node);
        received().clear();
        // 999 matches none of the expected properties, so a node that merely passed its input on
        // would fail here.
        signal(11, r.node, 101, 999, 0);
        EXPECT_EQ(received(), (std::vector<Got>{{"value", r.value, 101}})) << "the property, not the incoming value";
    }
    EXPECT_EQ(extractorNode(11, "x")->get_status(), "this x");
}

TEST_F(ExtractorTest, VelocityOfABodilessEntityLogsAndSendsZero)
{
    build(15, Value::array({extractor("vx", 0, "x velocity"), extractor("odd", 0, "colour"), recorder("value")}),
          Value::array({link("vx", 0, "value"), link("odd", 0, "value")}));
    testsupport::LogCapture log;
    signal(15, "vx", 106, 5, 0);
    EXPECT_TRUE(log.contains("ERROR: missing physics, cannot extract velocity"));
    // A missing body still sends 0 onward, unlike a missing target, which sends nothing.
    EXPECT_EQ(valuesOf("value"), std::vector<int>{0});
}

TEST_F(ExtractorTest, AnotherEntityIsSearchedOnceUntilTheNextReset)
{
    build(11, Value::array({extractor("other", 102, "x"), recorder("value")}),
          Value::array({link("other", 0, "value")}));
    nape(102).moveTo(250.2, 80, false);
    testsupport::LogCapture log;
    signal(11, "other", 101, 1, 0);
    // Served from the remembered target, so the count below stays at one search for two signals.
    signal(11, "other", 101, 1, 0);
    EXPECT_EQ(log.count("extract searched:"), 1u);
    EXPECT_TRUE(log.contains("extract searched:" + std::to_string(current()->entities.size())));
    EXPECT_EQ(received(), (std::vector<Got>{{"value", 250, 101}, {"value", 250, 101}})) << "sent for the runner";
    EXPECT_EQ(extractorNode(11, "other")->get_status(), "other x");

    logic::Node::resetAll(false);
    signal(11, "other", 101, 1, 0);
    EXPECT_EQ(log.count("extract searched:"), 2u) << "a mode switch forgets the lookup";
}

TEST_F(ExtractorTest, MissingIdLogsOnEverySignalAndNegativeIdReadsItsOwnEntity)
{
    build(11, Value::array({extractor("missing", 4242, "x"), extractor("negative", -3, "x"), recorder("value")}),
          Value::array({link("missing", 0, "value"), link("negative", 0, "value")}));
    testsupport::LogCapture log;
    // A failed search is not remembered: three signals make three searches and three errors.
    for (int i = 0; i < 3; ++i) signal(11, "missing", 101, 1, 0);
    EXPECT_EQ(log.count("ERROR! unable to locate target 4242"), 3u);
    EXPECT_EQ(log.count("extract searched:"), 3u);
    EXPECT_TRUE(received().empty());

    nape(101).moveTo(64, 80, false);
    signal(11, "negative", 101, 1, 0);
    EXPECT_EQ(valuesOf("value"), std::vector<int>{64});
    // The status wording does not follow the entity that was read: -3 reads the node's own entity
    // yet shows "other", while 0 shows "this".
    EXPECT_EQ(extractorNode(11, "negative")->get_status(), "other x");
}

TEST_F(ExtractorTest, ReleasedTargetIsSearchedAgainWhileAZombieIsStillRead)
{
    build(11, Value::array({extractor("zombie", 102, "x"), extractor("gone", 500, "x"), recorder("value")}),
          Value::array({link("zombie", 0, "value"), link("gone", 0, "value")}));

    // A target that leaves play (a saved entity becomes a zombie of its level) is still read.
    nape(102).moveTo(190, 80, false);
    signal(11, "zombie", 101, 1, 0);
    // The signal before this made the node remember the entity. Looking up the id now finds
    // nothing, so the second 190 can only come from that remembered target.
    current()->removeFromGame(entity(102));
    ASSERT_EQ(entity(102), nullptr);
    signal(11, "zombie", 101, 1, 0);
    EXPECT_EQ(valuesOf("value"), (std::vector<int>{190, 190}));

    // A target released since it was found counts as not found, and the next signal searches again.
    auto spare = cls(11)->createEntity(300, 300, false);
    // The id is set before the entity is inserted and signalled for, since 500 is what the node
    // searches for.
    spare->set_id(500);
    current()->insert(spare);
    signal(11, "gone", 101, 1, 0);
    ASSERT_EQ(valuesOf("value").size(), 3u);
    current()->removeEntity(spare);
    spare->cleanup();
    // The test's own pointer has to go as well; while it lives the entity is not released, and
    // this would be the zombie case again.
    spare.reset();
    received().clear();
    testsupport::LogCapture log;
    signal(11, "gone", 101, 1, 0);
    signal(11, "gone", 101, 1, 0);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(log.count("ERROR! unable to locate target 500"), 2u);
    EXPECT_EQ(log.count("extract searched:"), 2u);
}

} // namespace
} // namespace actiontest
