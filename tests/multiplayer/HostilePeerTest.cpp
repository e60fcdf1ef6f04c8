// Hostile peers through the stand-in page: a flood of run-time pawns is capped while the game and the honest
// pawns go on; spawns of classes that are not player classes, and states for entities the sender does not own,
// are refused with a log line and move nothing, while the sender's own pawns still follow it.

#include "MultiClientFixture.h"
#include "platform/runtime/Base64.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/ClassFamily.h"
#include "platform/serial/Serializer.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgSpawn.h"
#include "server/PeerMsgState.h"
#include "support/LogCapture.h"
#include "support/SyntheticInput.h"

#include <cmath>

namespace mptest {
namespace {

// The plain Base64 text the page hands over for a message.
std::string pageText(const server::PeerMsg& msg, platform::serial::ObjectIds& ids)
{
    auto bytes = platform::serial::Serializer(ids).serialize(msg);
    return platform::runtime::Base64::encode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string spawnText(int classId, int entityId, int x, int y, platform::serial::ObjectIds& ids)
{
    auto msg = server::PeerMsg::create(server::PeerMsg::SPAWN, 7, ids);
    msg.data = platform::serial::Serializer(ids).serialize(server::PeerMsgSpawn::create(classId, entityId, x, y, ids));
    return pageText(msg, ids);
}

std::string stateText(const server::PeerMsgState& state, platform::serial::ObjectIds& ids)
{
    auto msg = server::PeerMsg::create(server::PeerMsg::ENTITY_STATE, 7, ids);
    msg.data = platform::serial::Serializer(ids).serialize(state);
    return pageText(msg, ids);
}

double apart(const math::Vector2D& a, const math::Vector2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class HostilePeerTest : public MultiClientTest {
protected:
    // Injects a text into `to` as if `from` sent it, twice on consecutive frames (a first state after a pause
    // may be refused as out of date, which lets the next one through), then lets two state ticks pass.
    void injectState(Client& to, Client& from, const std::string& text)
    {
        page.inject(to.page, peerId(from), text);
        tick();
        page.inject(to.page, peerId(from), text);
        ticks(8);
    }
    platform::serial::ObjectIds ids;
    int frame = 100000;
};

TEST_F(HostilePeerTest, ASpawnFloodIsCappedWhileTheGameAndTheHonestPawnsGoOn)
{
    Client& a = addClient(1);
    Client& b = addClient(2);
    connectAll();
    testsupport::LogCapture log;
    for (int i = 0; i < 300; ++i) page.inject(a.page, peerId(b), spawnText(HERO, 1000 + i, 32 + i % 200, 96, ids));
    const int before = in(a, [] { return game::World::frame; });
    ticks(3);
    // Two own heroes, B's two, and no more of B's run-time pawns than the cap.
    EXPECT_EQ(entitiesOf(a, HERO).size(), 4u + server::MultiplayerController::MAX_PEER_RUNTIME_PAWNS);
    EXPECT_EQ(log.count("run-time pawns here; spawn refused"),
              300 - static_cast<int>(server::MultiplayerController::MAX_PEER_RUNTIME_PAWNS));
    EXPECT_EQ(in(a, [] { return game::World::frame; }), before + 3);
    // B's own hero still follows B.
    const int copy = copyOf(a, b, 10);
    ASSERT_LT(copy, 0);
    in(b, [&] { return entity(b, 10)->physics->set_velocityX(3); });
    ticks(30);
    auto there = in(b, [&] { return positionOf(b, 10); });
    auto here = in(a, [&] { return positionOf(a, copy); });
    EXPECT_GT(there.x, 100);
    EXPECT_LT(apart(here, there), 12) << here.x << " vs " << there.x;
}

TEST_F(HostilePeerTest, SpawnsOfOtherClassesAndStatesForWhatTheSenderDoesNotOwnAreRefused)
{
    Client& a = addClient(1);
    Client& b = addClient(2);
    Client& c = addClient(3);
    connectAll();
    ASSERT_TRUE(tickUntil([&] { return isHost(a); }, 250));
    ticks(10);
    const int copyOfB = copyOf(a, b, 10);
    const int copyOfC = copyOf(a, c, 10);
    ASSERT_TRUE(copyOfB < 0 && copyOfC < 0);
    // A's heroes spawn two imps of A's own, which no peer's pawn map names.
    in(a, [&] { return stage->handleInput(testsupport::key(true, SDLK_SPACE)); });
    ticks(2);
    in(a, [&] { return stage->handleInput(testsupport::key(false, SDLK_SPACE)); });
    ticks(2);
    int ownRunTime = 0;
    for (const auto& imp : entitiesOf(a, IMP))
        if (imp->isMine) ownRunTime = imp->get_id();
    ASSERT_LT(ownRunTime, 0);
    auto where = [&] {
        return in(a, [&] {
            return std::vector<math::Vector2D>{positionOf(a, 10), positionOf(a, copyOfB),    positionOf(a, copyOfC),
                                               positionOf(a, 20), positionOf(a, ownRunTime), positionOf(a, 30)};
        });
    };
    auto stateFor = [&](std::vector<int> eids) {
        auto state = server::PeerMsgState::create(++frame, ids);
        for (int id : eids) state.appendEntry(id, 288, 200, 0, 0, 0);
        return state;
    };
    auto unequal = stateFor({copyOfC});
    unequal.x.clear();
    // A state whose first array claims a thousand entries that its bytes do not hold.
    platform::serial::ByteWriter overlong;
    overlong.writeInt(ids.next());
    overlong.writeClassId(platform::serial::ClassFamily::classId(server::PeerMsgState::CLASS_NAME));
    overlong.writeInt(++frame);
    overlong.writeInt(1001);
    overlong.writeInt(copyOfC);
    auto overlongMsg = server::PeerMsg::create(server::PeerMsg::ENTITY_STATE, 7, ids);
    overlongMsg.data = overlong.take();
    struct Row {
        const char* name;
        std::string text;
        const char* line;
    };
    const std::vector<Row> rows = {
        {"a spawn of the shared crate class", spawnText(CRATE, 500, 64, 64, ids), "which is not a player class"},
        {"a spawn of a class the game lacks", spawnText(99, 501, 64, 64, ids), "unknown entity class:99"},
        {"a spawn of class 0", spawnText(0, 502, 64, 64, ids), "unknown entity class:0"},
        {"a state for C's pawn as A shows it", stateText(stateFor({copyOfC}), ids),
         "may have been added while game was running?"},
        {"a state for the shared crate from a player who is not the host", stateText(stateFor({20}), ids),
         "who is not the host"},
        // A pawn spawned at run time is listed like a placed one, and refused like one.
        {"a state for one of A's own pawns that no peer's map names", stateText(stateFor({ownRunTime}), ids),
         "may have been added while game was running?"},
        {"a state for an entity whose class is never replicated", stateText(stateFor({30}), ids),
         "which is not replicated"},
        {"a state whose arrays differ in length", stateText(unequal, ids), "arrays of different lengths"},
        {"a state whose count runs beyond its bytes", pageText(overlongMsg, ids), "beyond the"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto before = where();
        const size_t heroes = entitiesOf(a, HERO).size();
        const size_t crates = entitiesOf(a, CRATE).size();
        testsupport::LogCapture log;
        injectState(a, b, row.text);
        EXPECT_TRUE(log.contains(row.line));
        EXPECT_EQ(entitiesOf(a, HERO).size(), heroes);
        EXPECT_EQ(entitiesOf(a, CRATE).size(), crates);
        // Bodies settle by a pixel or two; a refused state would have moved one to (288, 200).
        const auto after = where();
        for (size_t i = 0; i < before.size(); ++i) EXPECT_LT(apart(before[i], after[i]), 8) << "entity " << i;
    }
    // B names its own hero 10: the copy of B's hero moves, A's own hero 10 does not.
    const auto before = where();
    injectState(a, b, stateText(stateFor({10}), ids));
    const auto after = where();
    EXPECT_LT(apart(before[0], after[0]), 8);
    EXPECT_LT(apart(after[1], math::Vector2D(288, 200)), 2) << after[1].x << "," << after[1].y;
}

} // namespace
} // namespace mptest
