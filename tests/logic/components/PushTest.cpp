// Motor and Impulse on the fixture's free bodies: the push directions ("y" upward, "forward" along the facing,
// also for a class facing up and after a turn), the factor of about 38 between one impulse and one motor push,
// a motor fed every frame, the validation text of a class that does not move, and a bodiless entity.

#include "logic/properties/ActionFixture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace actiontest {
namespace {

class PushTest : public ActionGame {
protected:
    void SetUp() override
    {
        ActionGame::SetUp();
        Value links = Value::array();
        allOutputsTo(links, "motor", 3, "out");
        allOutputsTo(links, "impulse", 3, "out");
        for (int classId : {11, 13, 15, 18})
            build(classId,
                  Value::array({node("logic.components.Motor", "motor", 3, 3),
                                node("logic.components.Impulse", "impulse", 3, 3), recorder("out")}),
                  links);
    }
    void still(int id)
    {
        nape(id).set_velocityX(0);
        nape(id).set_velocityY(0);
    }
};

TEST_F(PushTest, DirectionsOfBothPushers)
{
    struct Row {
        const char* name;
        int entityId;
        int turn;
        int input;
        int value;
        int signX, signY;
    } rows[] = {
        {"x 10 pushes right", 101, 0, 0, 10, 1, 0},
        {"x -10 pushes left", 101, 0, 0, -10, -1, 0},
        {"y 10 pushes upward", 101, 0, 1, 10, 0, -1},
        {"y -10 pushes downward", 101, 0, 1, -10, 0, 1},
        {"forward facing right", 101, 0, 2, 10, 1, 0},
        {"forward after a turn of 90 pushes downward", 101, 90, 2, 10, 0, 1},
        {"forward on a class facing up", 109, -1, 2, 10, 0, -1},
    };
    // The facing is turned with pi as 3.14159, so a quarter turn leaves a trace of the other axis: a component
    // counts when it is more than a thousandth of the larger one.
    auto signs = [](const math::Vector2D& v) {
        const double limit = 1e-3 * std::max(std::abs(v.x), std::abs(v.y));
        auto sign = [&](double c) { return c > limit ? 1 : (c < -limit ? -1 : 0); };
        return std::pair(sign(v.x), sign(v.y));
    };
    for (const char* pusher : {"motor", "impulse"}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << pusher << ": " << r.name);
            auto e = entity(r.entityId);
            if (r.turn >= 0) e->rotate(r.turn, false, true);
            still(r.entityId);
            received().clear();
            signal(e->get_entityClass()->get_id(), pusher, r.entityId, r.value, r.input);
            EXPECT_EQ(signs(velocityOf(r.entityId)), std::pair(r.signX, r.signY));
            EXPECT_EQ(valuesOf("out"), std::vector<int>{r.value});
        }
    }
}

TEST_F(PushTest, OneImpulseIsAboutThirtyEightMotorPushes)
{
    still(101);
    signal(11, "motor", 101, 10, 0);
    const double motor = velocityOf(101).x;
    still(101);
    signal(11, "impulse", 101, 10, 0);
    const double impulse = velocityOf(101).x;
    ASSERT_GT(motor, 0);
    EXPECT_NEAR(impulse / motor, 38.0, 0.05);

    // Fed every frame, the motor accelerates the body steadily.
    still(101);
    std::vector<double> speeds;
    for (int i = 0; i < 4; ++i) {
        signal(11, "motor", 101, 10, 0);
        frames(1);
        speeds.push_back(velocityOf(101).x);
    }
    for (size_t i = 1; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i] - speeds[i - 1], motor, motor * 0.01) << i;
}

TEST_F(PushTest, ClassThatDoesNotMoveShowsTheValidationText)
{
    struct Row {
        int classId;
        const char* node;
        std::optional<std::string> text;
    } rows[] = {
        {13, "motor", "This object is not movable, so Motor will have no effect."},
        {13, "impulse", "This object is not movable, so Impulse will have no effect."},
        {11, "motor", std::nullopt},
        {11, "impulse", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.classId << " " << r.node);
        auto* n = nodeById(r.classId, r.node);
        n->validate();
        EXPECT_EQ(n->errorMessage, r.text);
    }
    cls(13)->set_moves(true);
    auto* n = nodeById(13, "motor");
    n->validate();
    EXPECT_FALSE(n->errorMessage.has_value()) << "the text goes once the class moves";
}

TEST_F(PushTest, BodilessEntityLogsEachSignalAndPassesItOn)
{
    testsupport::LogCapture log;
    signal(15, "motor", 106, 3, 0);
    signal(15, "motor", 106, 4, 2);
    signal(15, "impulse", 106, 5, 1);
    EXPECT_EQ(log.count("ERROR - cannot add force to non-physics object"), 2u);
    EXPECT_EQ(log.count("ERROR - cannot add impluse to non-physical object"), 1u);
    EXPECT_EQ(valuesOf("out"), (std::vector<int>{3, 4, 5}));
}

} // namespace
} // namespace actiontest
