// The RayCast node in the fixture's physics world: the centre-to-centre distance on "hit", the incoming value on
// "miss", per-entity "angle" and "length" records that keep the node's setting of their time, a parent class as
// target, the caster and a body around the start never reported, two qualifying entities on one ray, records
// dropped by a reset, and the level editor's ray cleared when the node goes.

#include "logic/components/RayCast.h"

#include "app/Grid.h"
#include "logic/properties/ActionFixture.h"

namespace actiontest {
namespace {

class RayCastTest : public ActionGame {
protected:
    void SetUp() override
    {
        ActionGame::SetUp();
        for (int classId : {11, 15})
            build(classId,
                  Value::array(
                      {node("logic.components.RayCast", "ray", 3, 2, Value{{"length", 32}}),
                       node("logic.components.RayCast", "kids", 3, 2, Value{{"targetClassId", 17}, {"length", 200}}),
                       node("logic.components.RayCast", "family", 3, 2, Value{{"targetClassId", 16}, {"length", 200}}),
                       recorder("hit"), recorder("miss")}),
                  Value::array({link("ray", 0, "hit"), link("ray", 1, "miss"), link("kids", 0, "hit"),
                                link("kids", 1, "miss"), link("family", 0, "hit"), link("family", 1, "miss")}));
        // The targets are moved by their bodies, as a Position node in their graph would: their place is their
        // body's.
        cls(16)->makeDynamic();
        // The casters: the bodiless marker at (100, 100) and the second marker-like caster, the ball, far off.
        entity(106)->setDisplayPos(84, 84);
        place(101, 500, 200);
        place(102, 500, 400);
        place(104, 600, 50);
        place(107, 600, 300);
        place(108, 600, 400);
    }
    // Moves a body (a static one is made kinematic first); the physics world sees it there after its next step.
    void place(int id, double x, double y)
    {
        nape(id).moveTo(x, y, true);
        frames(1);
    }
    logic::components::RayCast* ray(int classId, const std::string& id)
    {
        return static_cast<logic::components::RayCast*>(nodeById(classId, id));
    }
};

TEST_F(RayCastTest, HitSendsTheDistanceBetweenCentresAndMissTheIncomingValue)
{
    ASSERT_EQ(entity(106)->get_fastOrigin().x, 100);
    ASSERT_EQ(entity(106)->get_fastOrigin().y, 100);
    struct Row {
        const char* name;
        double targetX;
        const char* tag;
        int sent;
    } rows[] = {
        {"a body 4 pixels ahead, centre 20 away", 120, "hit", 20},
        {"a body 20 pixels ahead, centre 36 away", 136, "hit", 36},
        {"a body 35 pixels ahead is beyond 32", 151, "miss", 7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        place(107, r.targetX, 100);
        received().clear();
        signal(15, "ray", 106, 7, 2);
        EXPECT_EQ(received(), (std::vector<Got>{{r.tag, r.sent, 106}}));
    }
}

TEST_F(RayCastTest, AngleAndLengthChangeTheRayOfOneEntityAndFireNothing)
{
    place(107, 100, 140);
    signal(15, "ray", 106, 90, 0);
    signal(15, "ray", 106, 60, 1);
    EXPECT_TRUE(received().empty());
    signal(15, "ray", 106, 1, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"hit", 40, 106}})) << "downward for this entity";

    // Another entity (the ball, whose class shares nothing with the marker's graph) casts with its own node.
    place(101, 300, 100);
    received().clear();
    signal(11, "ray", 101, 1, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"miss", 1, 101}})) << "right, 32 pixels: nothing there";

    // A record keeps the node's setting of the time it was made.
    signal(11, "ray", 101, 100, 1);
    ray(11, "ray")->direction = 180;
    place(107, 360, 100);
    place(108, 220, 100);
    received().clear();
    signal(11, "ray", 101, 1, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"hit", 60, 101}})) << "still to the right, 100 long";
    place(102, 340, 200);
    received().clear();
    signal(11, "ray", 102, 1, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"miss", 1, 102}})) << "an entity without a record casts left";
}

TEST_F(RayCastTest, ParentClassTargetsCountTheirChildClasses)
{
    place(108, 160, 100);
    for (const char* n : {"family", "kids"}) {
        SCOPED_TRACE(n);
        received().clear();
        signal(15, n, 106, 3, 2);
        EXPECT_EQ(received(), (std::vector<Got>{{"hit", 60, 106}}));
    }
    place(108, 600, 400);
    place(107, 160, 100);
    received().clear();
    signal(15, "kids", 106, 3, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"miss", 3, 106}})) << "a parent is no child";
}

TEST_F(RayCastTest, BodiesAroundTheStartAreNotReportedOnesFartherAreAndTheFarthestAnswers)
{
    // The ball covers the start point; the target lies farther along the ray.
    place(102, 104, 100);
    place(107, 170, 100);
    received().clear();
    signal(15, "family", 106, 3, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"hit", 70, 106}}));
    received().clear();
    signal(15, "ray", 106, 3, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"miss", 3, 106}})) << "the ball around the start counts for nothing";

    // Two qualifying entities on one ray: the farther passing hit is answered.
    place(102, 500, 400);
    place(108, 250, 100);
    received().clear();
    signal(15, "family", 106, 3, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"hit", 150, 106}}));
}

TEST_F(RayCastTest, TheCasterIsNeverReportedFromInsideItsOwnBody)
{
    place(101, 300, 100);
    place(107, 340, 100);
    received().clear();
    signal(11, "ray", 101, 5, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"hit", 40, 101}}));
    place(107, 600, 300);
    received().clear();
    signal(11, "ray", 101, 5, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"miss", 5, 101}}));
}

TEST_F(RayCastTest, ResetDropsTheRecordsOfEntitiesThatMayBeReset)
{
    signal(15, "ray", 106, 90, 0);
    EXPECT_EQ(ray(15, "ray")->entities.size(), 1u);
    logic::Node::resetAll(false);
    EXPECT_TRUE(ray(15, "ray")->entities.empty());
    place(107, 120, 100);
    received().clear();
    signal(15, "ray", 106, 1, 2);
    EXPECT_EQ(received(), (std::vector<Got>{{"hit", 20, 106}})) << "back to the node's direction";
}

TEST_F(RayCastTest, CleanupClearsTheEditorsRay)
{
    app::Grid::rayCastIndicator(32, 90);
    ray(11, "ray")->cleanup();
    EXPECT_EQ(app::Grid::get_rayLength(), 0);
    EXPECT_EQ(app::Grid::get_rayAngle(), 0);
}

} // namespace
} // namespace actiontest
