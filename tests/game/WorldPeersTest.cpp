// What a running multiplayer controller hears from the world and its levels: the level it joins and leaves,
// the frames, the player objects of a level's records, the end of a level's records, the level data it forgets
// and the networked objects that leave play. Nothing makes a controller on the desktop; a game that sets one
// gets these calls.

#include "GameFixture.h"
#include "server/IMultiplayerController.h"
#include "util/ReplicationPolicy.h"

using namespace gametest;

namespace {

// Writes each call down as text in the order it arrives, so comparing one vector checks the calls,
// their arguments and their order together. Frame steps are only counted, as they would swamp the
// list.
class PeerRecorder : public server::IMultiplayerController {
public:
    void sendEvent(int, int) override { }
    void disconnect() override { }
    void think() override { ++thinks; }
    void joinLevel(int levelId) override { calls.push_back("join " + std::to_string(levelId)); }
    void leaveLevel(int levelId) override { calls.push_back("leave " + std::to_string(levelId)); }
    void resetLevelData() override { calls.push_back("forget level data"); }
    void cleanupNetworking(const std::shared_ptr<core::IEntity>& entity) override
    {
        calls.push_back("clean " + std::to_string(entity->get_id()));
    }
    void addPawnTemplate(const server::PawnTemplate& pawn) override
    {
        calls.push_back("pawn " + std::to_string(pawn.id) + " of " + pawn.entityClass->get_name() + " at " +
                        std::to_string(pawn.x) + "," + std::to_string(pawn.y) + " in " + std::to_string(pawn.levelId) +
                        " named " + pawn.name);
    }
    void onLevelLoaded() override { calls.push_back("records done"); }

    std::vector<std::string> calls;
    int thinks = 0;
};

class WorldPeers : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        packaged();
        // Player objects are recognised from data version 2 on; the second test sets 1 to turn
        // them off.
        world->quarvelVersion = 2;
        hero = FakeClass::named(11, "Hero");
        // The three classes cover the three treatments: hero objects are player objects, crate
        // objects are networked, and rock objects are neither.
        hero->replication = util::ReplicationPolicy::Pawn;
        crate = FakeClass::named(12, "Crate");
        crate->network = true;
        rock = FakeClass::named(13, "Rock");
        for (const auto& c : {hero, crate, rock}) world->library.insert(c);
        // The first level gets one object of each class, placed in cells: the hero's cell 2,1
        // reaches the controller as 64,32. The second level has an empty record list, which still
        // has to end with "records done".
        reply("entity", 1, "for_level",
              entityList({entityRecord(100, 11, 2, 1), entityRecord(101, 12, 3, 1), entityRecord(102, 13, 4, 1)}));
        reply("entity", 2, "for_level", JsonValue::array());
        JsonValue first = {{"id", 1}, {"name", "First"}};
        JsonValue second = {{"id", 2}, {"name", "Second"}, {"ordinal", 1}};
        world->levels = {game::Level::create(&first), game::Level::create(&second)};
        peers = std::make_shared<PeerRecorder>();
        world->multiplayer = peers;
    }
    void TearDown() override
    {
        // Taken away first, so the base teardown runs on a world without a controller.
        world->multiplayer = nullptr;
        GameTest::TearDown();
    }
    // Searches the current level by entity id and gives null if there is no match. It needs a
    // current level, and the tests dereference the result directly, so they ask only for objects
    // still in play.
    game::Level::EntityPtr placed(int id) const
    {
        for (const auto& [key, entity] : current()->entities)
            if (entity->get_id() == id) return entity;
        return nullptr;
    }

    std::shared_ptr<FakeClass> hero, crate, rock;
    std::shared_ptr<PeerRecorder> peers;
};

} // namespace

TEST_F(WorldPeers, TheControllerFollowsLevelsFramesPlayerObjectsAndDestroyedNetworkedObjects)
{
    world->set_level(world->levels[0]);
    EXPECT_TRUE(peers->calls.empty()) << "nothing was current, so nothing is left";
    // Setting the level alone told the controller nothing; the records are read and the level
    // joined during this frame.
    frames(1);
    ASSERT_TRUE(current()->get_loaded());
    // Player objects are announced while the records are read, so they come before the end of the
    // records, and the level is joined last.
    EXPECT_EQ(peers->calls,
              (std::vector<std::string>{"pawn 100 of Hero at 64,32 in 1 named e100", "records done", "join 1"}));
    EXPECT_TRUE(placed(100)->isMine) << "the player object of a current game is this player's own";
    EXPECT_FALSE(placed(101)->isMine);

    // Earlier frames have already been counted, so only the increase is compared.
    int thinks = peers->thinks;
    frames(3);
    EXPECT_EQ(peers->thinks, thinks + 3) << "one step per processed frame";

    peers->calls.clear();
    current()->removeFromGame(placed(102));
    EXPECT_TRUE(peers->calls.empty()) << "an object of a class without networking is not the controller's";
    current()->removeFromGame(placed(101));
    EXPECT_EQ(peers->calls, std::vector<std::string>{"clean 101"});

    peers->calls.clear();
    world->set_level(world->levels[1]);
    frames(1);
    // The old level is left and its data forgotten before the new one is joined. The other way
    // round, the reset would hit the new level's data.
    EXPECT_EQ(peers->calls, (std::vector<std::string>{"leave 1", "forget level data", "records done", "join 2"}));
}

TEST_F(WorldPeers, OlderGamesHaveNoPlayerObjectsAndLeavingForNoLevelForgetsTheLevel)
{
    world->quarvelVersion = 1;
    world->set_level(world->levels[0]);
    frames(1);
    EXPECT_EQ(peers->calls, (std::vector<std::string>{"records done", "join 1"}));
    // The same hero record as before, yet without player objects it is not marked as this player's
    // own.
    EXPECT_FALSE(placed(100)->isMine);

    peers->calls.clear();
    world->set_level(nullptr);
    EXPECT_EQ(peers->calls, (std::vector<std::string>{"leave 1", "forget level data"}));
    int thinks = peers->thinks;
    // 40 ms is more than the 20 ms the frame limiter asks for, so the missing step comes from the
    // missing level and not from the limiter.
    app->step(40);
    EXPECT_EQ(peers->thinks, thinks) << "without a level no frame is processed";
}
