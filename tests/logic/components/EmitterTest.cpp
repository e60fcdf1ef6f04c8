/*
 * Evaluates the Emitter node by hand and watches the core::ParticleEmitter it keeps for each
 * entity, whose particles move from the live list to the deadlist and back into use. Input 0 emits
 * and fires "out", while input 1 only sets the angle. An emitter takes its force and maxAge from
 * the node when it is made and holds on to them until a reset, after which the next emission makes
 * a new one.
 */
#include "logic/components/Emitter.h"

#include "core/ParticleEmitter.h"
#include "logic/components/PlayFixture.h"

// Emitting pooled particles from an entity: lifetime, count, side, direction and the settings an emitter keeps.

using namespace playtest;

namespace {

constexpr int SOURCE = 1;
constexpr int PARTICLE = 2;

class Emitting : public PlayTest {
protected:
    // The source class holds Emitter "em" (its "out" to Probe "out"); every particle's graph ticks into Probe
    // "life" each time it runs.
    void playEmitter(Value keys)
    {
        // Set here so that a test names only the keys it varies; keys is a copy, so the caller's
        // value stays as it was.
        keys["entityClassId"] = PARTICLE;
        Value sourceNodes =
            Value::array({node("logic.components.Emitter", "em", keys), node("test.Probe", "p", {{"tag", "out"}})});
        // This Tick has no count, so each run of a particle's graph adds one entry to "life" and
        // the entries can be used to count runs.
        Value particleNodes =
            Value::array({node("test.Tick", "t", {{"value", 1}}), node("test.Probe", "life", {{"tag", "life"}})});
        play({{SOURCE, "Source", graph(sourceNodes, Value::array({link("em", 0, "p", 0)}))},
              {PARTICLE, "Particle", graph(particleNodes, Value::array({link("t", 0, "life", 0)})), {{"moves", true}}}},
             {{31, "Only", {{101, SOURCE, 5, 5}, {102, SOURCE, 10, 5}}}});
    }
    std::shared_ptr<logic::components::Emitter> emitNode() { return nodeOf<logic::components::Emitter>(SOURCE, "em"); }
    std::shared_ptr<core::ParticleEmitter> emitterOf(int entityId) { return emitNode()->emitterOf(*entity(entityId)); }
    std::shared_ptr<core::Entity> firstParticle(int entityId)
    {
        // Gives null both when the entity has no emitter yet and when none of its particles is
        // alive.
        auto emitter = emitterOf(entityId);
        return emitter && !emitter->liveParticles().empty() ? emitter->liveParticles().front()->entity : nullptr;
    }
};

} // namespace

// The emission runs the graph once and each of the eleven updates once more, which makes 1 + 11 =
// 12 runs.
TEST_F(Emitting, AParticleOfMaxAgeTenTakesPartInElevenUpdatesAndRunsTwelveTimes)
{
    playEmitter({{"maxAge", 10}});
    emitNode()->evaluate(entity(101), 9, 0);
    EXPECT_EQ(values("out"), std::vector<int>{9});
    EXPECT_EQ(values("life").size(), 1u) << "its graph runs once at emission";
    auto emitter = emitterOf(101);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->maxAge, 10);
    // Ten frames stop just short of the limit: the particle is still alive and the next frame
    // retires it.
    frames(10);
    EXPECT_EQ(emitter->liveParticles().size(), 1u);
    frames(1);
    EXPECT_TRUE(emitter->liveParticles().empty()) << "retired in its 11th update";
    EXPECT_EQ(values("life").size(), 12u);
    frames(3);
    EXPECT_EQ(values("life").size(), 12u);

    // Retired particles are taken from the pool again.
    auto pooled = emitter->deadlist->back()->entity;
    // The pool holds just the one retired particle, so this emission has to reuse it and leave the
    // deadlist empty.
    emitNode()->evaluate(entity(101), 9, 0);
    EXPECT_EQ(firstParticle(101), pooled);
    EXPECT_TRUE(emitter->deadlist->empty());
}

TEST_F(Emitting, AtMostAHundredLiveParticlesPerEntityAndOutFiresAllTheSame)
{
    playEmitter({{"maxAge", 100}});
    // No frame runs in between, so nothing retires: calls 0 to 99 fill the emitter and the call
    // with i = 100 adds no particle, yet "out" fires for it too.
    for (int i = 0; i < 101; ++i) emitNode()->evaluate(entity(101), i, 0);
    EXPECT_EQ(emitterOf(101)->liveParticles().size(), 100u);
    EXPECT_EQ(values("out").size(), 101u);
    emitNode()->evaluate(entity(102), 1, 0);
    EXPECT_EQ(emitterOf(102)->liveParticles().size(), 1u) << "each entity has its own emitter";
    EXPECT_NE(emitterOf(101), emitterOf(102));
}

TEST_F(Emitting, ParticlesAppearOnTheSideOfTheDirection)
{
    struct Case {
        const char* title;
        Value keys;
        int turn; // the source's rotation, degrees
        int dx, dy; // sign of the particle's offset from the source (0: within a pixel)
    };
    // A negative force or a half turn of the source moves the particle to the other side. In the
    // last row the source is turned as well, but the independent angle of 90 decides alone.
    const Case cases[] = {
        {"facing right", {{"force", 2}}, 0, 1, 0},
        {"force -2: the far side", {{"force", -2}}, 0, -1, 0},
        {"turned by 180", {{"force", 2}}, 180, -1, 0},
        {"independent, angle 90: down, whatever the facing",
         {{"force", 2}, {"independent", true}, {"angle", 90}},
         180,
         0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        playEmitter(c.keys);
        auto source = entity(101);
        if (c.turn) source->rotate(c.turn, false, false);
        emitNode()->evaluate(source, 1, 0);
        auto particle = firstParticle(101);
        ASSERT_NE(particle, nullptr);
        auto from = source->get_origin();
        double dx = particle->displayPos.x - from.x;
        double dy = particle->displayPos.y - from.y;
        // Lopsided on purpose: an offset of 5 gives 1, -20 gives 0 and only something like -40
        // gives -1.
        auto sign = [](double v) { return v > 1 ? 1 : (v < -33 ? -1 : 0); };
        // The particle's top-left lies a radius beyond the source's centre; its own size pulls it back by up to
        // one frame, so "within" is a frame wide.
        EXPECT_EQ(sign(dx), c.dx) << dx;
        EXPECT_EQ(sign(dy), c.dy) << dy;
        if (c.dy > 0) {
            double y = particle->get_origin().y;
            // Five frames stay within the default maxAge of 10, so the particle is still alive
            // when its position is compared.
            frames(5);
            EXPECT_GT(particle->get_origin().y, y) << "pushed down";
        }
        // Each row plays its own level, so the fixture is rebuilt by hand; the final SetUp leaves
        // one for GoogleTest's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(Emitting, AngleFiresNothingAndLastsAndForceWaitsForAReset)
{
    playEmitter({{"force", 2}, {"maxAge", 30}});
    auto em = emitNode();
    em->evaluate(entity(101), 45, 1);
    EXPECT_TRUE(values("out").empty());
    EXPECT_EQ(em->angle, 45);
    em->evaluate(entity(101), 1, 0);
    auto first = emitterOf(101);
    // Changing the node while its emitter exists has no effect on that emitter, which stays at
    // force 2 and maxAge 30 through the next emission.
    em->force = -5;
    em->maxAge = 3;
    em->evaluate(entity(101), 1, 0);
    EXPECT_EQ(emitterOf(101), first);
    EXPECT_EQ(first->emitForce, 2) << "the emitter keeps what it was made with";
    EXPECT_EQ(first->maxAge, 30);
    // The reset parts the node from its emitter. The test's pointer still reaches the old one, and
    // the following emission builds another with -5 and 3.
    logic::Node::resetAll(false);
    EXPECT_TRUE(first->waitingToClean) << "the old emitter winds down";
    EXPECT_EQ(em->angle, 45) << "the angle survives the reset";
    em->evaluate(entity(101), 1, 0);
    auto second = emitterOf(101);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->emitForce, -5);
    EXPECT_EQ(second->maxAge, 3);
}

TEST_F(Emitting, AnUnloadingLevelResetsEveryEmitNode)
{
    playEmitter({{"maxAge", 30}});
    emitNode()->evaluate(entity(101), 1, 0);
    ASSERT_NE(emitterOf(101), nullptr);
    // Fetched before the unload, so that the node can still be asked about this entity once the
    // level is gone.
    auto source = entity(101);
    level()->unload();
    EXPECT_EQ(emitNode()->emitterOf(*source), nullptr);
}

TEST_F(Emitting, AStoredMaxAgeThatIsNoNumberKeepsTheDefault)
{
    // The capture has to start before the level is played, because the message is logged while the
    // graph is loaded.
    testsupport::LogCapture log;
    playEmitter({{"maxAge", "ten"}});
    EXPECT_EQ(emitNode()->maxAge, 10);
    EXPECT_EQ(log.count("unable to deserialize property:maxAge"), 1u);
    emitNode()->evaluate(entity(101), 1, 0);
    EXPECT_EQ(values("out"), std::vector<int>{1}) << "the rest of the graph works";
}
