/*
 * Plays a level with two carriers of one class, whose graph holds the attaching node, and checks
 * what signals to that node do to the carrier, its companion and two probes. playCarriers has to
 * run first, because attacher() and companionOf() look things up in the played world. Input 0
 * attaches and input 1 drops, while listeners on the companion class count spawns and despawns.
 * The tests with a table of cases rebuild the whole fixture in each pass.
 */
#include "logic/components/Attachment.h"

#include "assets/Image.h"
#include "events/DespawnEvent.h"
#include "events/SpawnEvent.h"
#include "logic/components/Destroyer.h"
#include "logic/components/PlayFixture.h"

// Companions carried by their carriers: attaching, following, turning, mirroring, dropping and resets.

using namespace playtest;

namespace {

constexpr int CARRIER = 1;
constexpr int COMPANION = 2;

class Attaching : public PlayTest {
protected:
    // Carriers hold Attacher "a" (outputs to Probes "on" and "off") and a Destroyer "d".
    void playCarriers(Value keys, Value carrierRecord = Value::object())
    {
        // Set here so that a test passes only the keys it varies; an entityClassId given by the
        // caller is overwritten.
        keys["entityClassId"] = COMPANION;
        Value nodes =
            Value::array({node("logic.components.Attachment", "a", keys), node("test.Probe", "p0", {{"tag", "on"}}),
                          node("test.Probe", "p1", {{"tag", "off"}}), node("logic.components.Destroyer", "d")});
        carrierRecord["moves"] = true;
        // The level places two carriers but no companion, so a companion entity can only come from
        // the attaching node.
        play({{CARRIER, "Carrier", graph(nodes, Value::array({link("a", 0, "p0", 0), link("a", 1, "p1", 0)})),
               carrierRecord},
              {COMPANION, "Companion", nullptr, {{"moves", true}}}},
             {{31, "Only", {{101, CARRIER, 3, 3}, {102, CARRIER, 10, 3}}}});
        // The listeners sit on the class and not on one entity, so a companion is counted
        // whichever carrier it belongs to.
        auto dispatcher = std::dynamic_pointer_cast<platform::events::EventDispatcher>(cls(COMPANION));
        dispatcher->addEventListener(events::SpawnEvent::SPAWNED, [this](platform::events::Event&) { ++spawns; });
        dispatcher->addEventListener(events::DespawnEvent::DESPAWNED, [this](platform::events::Event&) { ++despawns; });
    }
    std::shared_ptr<logic::components::Attachment> attacher()
    {
        return nodeOf<logic::components::Attachment>(CARRIER, "a");
    }
    // The looked-up entity is dereferenced at once, so the id must belong to one that still
    // exists.
    std::shared_ptr<core::Entity> companionOf(int carrierId) { return attacher()->companionOf(*entity(carrierId)); }

    // Both counters belong to the test object and survive a TearDown and SetUp pair, so a loop
    // that compares them has to zero them itself.
    int spawns = 0;
    int despawns = 0;
};

} // namespace

TEST_F(Attaching, OnAttachesOneCompanionCentredOnTheCarrierAndOffDropsIt)
{
    playCarriers(Value::object());
    auto carrier = entity(101);
    auto a = attacher();
    EXPECT_EQ(a->get_status(), "Companion");
    // The signal's value is passed on: 4 on input 0 leaves through output 0 and is recorded by
    // "on".
    a->evaluate(carrier, 4, 0);
    auto companion = companionOf(101);
    ASSERT_NE(companion, nullptr);
    EXPECT_LT(companion->get_id(), 0);
    // The link runs both ways, but the companion's side is weak and has to be locked, so the pair
    // does not keep itself alive.
    EXPECT_EQ(carrier->attachments, std::vector<std::shared_ptr<core::Entity>>{companion});
    EXPECT_EQ(companion->attachedTo.lock(), carrier);
    EXPECT_TRUE(entitiesOf(COMPANION).empty()) << "companions are not in the level's lists";
    EXPECT_EQ(companion->get_origin().x, carrier->get_origin().x);
    EXPECT_EQ(companion->get_origin().y, carrier->get_origin().y);
    EXPECT_EQ(spawns, 1);
    {
        testsupport::LogCapture log;
        // A second attach is refused with a log line: the first companion stays and the 5 never
        // reaches "on".
        a->evaluate(carrier, 5, 0);
        EXPECT_TRUE(log.contains("trying to attach an entity that is already attached:"));
    }
    EXPECT_EQ(carrier->attachments.size(), 1u);
    EXPECT_EQ(values("on"), std::vector<int>{4});

    a->evaluate(carrier, 6, 1);
    EXPECT_TRUE(carrier->attachments.empty());
    EXPECT_EQ(despawns, 1);
    EXPECT_EQ(values("off"), std::vector<int>{6});
    a->evaluate(carrier, 7, 1);
    EXPECT_EQ(values("off"), std::vector<int>{6}) << "\"off\" without a companion fires nothing";
    EXPECT_EQ(despawns, 1);

    // Two carriers of one class each get their own.
    a->evaluate(entity(101), 1, 0);
    a->evaluate(entity(102), 1, 0);
    // Carrier 101 dropped its companion above, so this also shows that a drop leaves it free to
    // attach again.
    ASSERT_NE(companionOf(101), nullptr);
    ASSERT_NE(companionOf(102), nullptr);
    EXPECT_NE(companionOf(101), companionOf(102));
}

TEST_F(Attaching, CompanionsFollowWhileTheGameRunsAndStandStillWhilePaused)
{
    playCarriers(Value::object());
    auto carrier = entity(101);
    attacher()->evaluate(carrier, 1, 0);
    auto companion = companionOf(101);
    carrier->physics->moveTo(300, 200, true);
    // Following is done by the frame, not by moveTo itself.
    frames(1);
    EXPECT_NEAR(companion->get_origin().x, 300, 1);
    EXPECT_NEAR(companion->get_origin().y, 200, 1);
    // The carrier moves to 400 during the pause and the companion stays at 300 for two frames; the
    // first frame after play() catches up the whole distance.
    world->pause();
    carrier->physics->moveTo(400, 250, true);
    frames(2);
    EXPECT_NEAR(companion->get_origin().x, 300, 1);
    world->play();
    frames(1);
    EXPECT_NEAR(companion->get_origin().x, 400, 1);
}

TEST_F(Attaching, CompanionsTurnAndMirrorWithTheirCarrierOnlyWithRotate)
{
    struct Case {
        bool rotate;
        int turnedBy;
        bool mirrored;
    };
    const Case cases[] = {{true, 45, true}, {false, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate ? "rotate" : "no rotate");
        playCarriers({{"rotate", c.rotate}});
        auto carrier = entity(101);
        // Mirrored before the attach, so the companion has to take over the state it finds. The
        // turn comes later with no frame in between, so it must reach the companion within
        // rotate().
        carrier->get_image()->reversed = true;
        attacher()->evaluate(carrier, 1, 0);
        auto companion = companionOf(101);
        ASSERT_NE(companion, nullptr);
        EXPECT_EQ(companion->get_image()->reversed, c.mirrored);
        // Only the difference is compared, which keeps the test independent of the companion's
        // starting angle.
        int before = companion->get_rot();
        carrier->rotate(45, true, true);
        EXPECT_EQ(companion->get_rot() - before, c.turnedBy);
        // Gives the next case a new world. The SetUp after the last case leaves a live fixture for
        // the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(Attaching, ResetsDropCompanionsOfCarriersThatMayResetAndOnlyThose)
{
    struct Case {
        const char* title;
        const char* persistence;
        bool destroyFirst;
        bool kept;
        int despawns;
    };
    const Case cases[] = {
        {"an ordinary carrier", "none", false, false, 1},
        {"a persistent carrier keeps its companion", "global", false, true, 0},
        {"a carrier destroyed before the reset", "none", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        playCarriers(Value::object(), {{"persistence", c.persistence}});
        auto carrier = entity(101);
        attacher()->evaluate(carrier, 1, 0);
        auto companion = companionOf(101);
        ASSERT_NE(companion, nullptr);
        // Whether the destroy or the reset drops the companion, the total has to stay at one
        // despawn.
        if (c.destroyFirst) nodeOf<logic::components::Destroyer>(CARRIER, "d")->evaluate(carrier, 1, 0);
        logic::Node::resetAll(false);
        // Uses the carrier held since before the destroy, because companionOf(101) would look the
        // id up again.
        EXPECT_EQ(attacher()->companionOf(*carrier) != nullptr, c.kept);
        EXPECT_EQ(despawns, c.despawns) << "no second detach";
        TearDown();
        SetUp();
        spawns = despawns = 0;
    }
}
