// Clients of one game meeting through the stand-in page: linking by id order, electing the lowest id, showing
// each other's pawns, following each other's moves and the host's shared entity, keys, pointer, clicks and
// shared values arriving, and a new host after the old one leaves.

#include "MultiClientFixture.h"
#include "platform/events/MouseEvent.h"
#include "support/LogCapture.h"
#include "support/SyntheticInput.h"

#include <algorithm>
#include <cmath>

namespace mptest {
namespace {

// Hits of a recorder on one client, entity ids ascending then in order of arrival.
std::vector<Hit> hitsOn(const std::string& recorder, int client)
{
    std::vector<Hit> out;
    for (const auto& h : Recorder::hits[recorder])
        if (h.client == client) out.push_back(h);
    std::stable_sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) { return a.entityId < b.entityId; });
    return out;
}

double distance(const math::Vector2D& a, const math::Vector2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(MultiClientTest, ThreeClientsLinkElectTheLowestIdAndShowEachOthersPawns)
{
    testsupport::LogCapture log;
    Client& a = addClient(1);
    Client& b = addClient(2);
    Client& c = addClient(3);
    connectAll();
    EXPECT_TRUE(page.errors.empty()) << page.errors.front();
    EXPECT_EQ(peerId(a).substr(0, 3), "u1_");
    // The greater id opens every link.
    std::vector<std::pair<int, std::string>> connects;
    for (const auto& call : page.calls)
        if (call.name == "rtcXirsys.connectPeer") connects.push_back({call.client, call.args[0].get<std::string>()});
    EXPECT_EQ(connects, (std::vector<std::pair<int, std::string>>{
                            {b.page, peerId(a)}, {c.page, peerId(a)}, {c.page, peerId(b)}}));
    for (Client* client : {&a, &b, &c}) {
        SCOPED_TRACE("client " + std::to_string(client->userId));
        EXPECT_EQ(page.ice[client->page], Value::array({Value{{"urls", Value::array({"turn:relay.example"})},
                                                              {"username", "relay-user"},
                                                              {"credential", "relay-secret"}}}));
        // Two own heroes and two of each other player, those with distinct negative ids.
        auto heroes = entitiesOf(*client, HERO);
        ASSERT_EQ(heroes.size(), 6u);
        std::set<int> copies;
        std::map<std::string, int> perPeer;
        for (const auto& hero : heroes) {
            if (hero->isMine) {
                EXPECT_GT(hero->get_id(), 0);
                continue;
            }
            EXPECT_LT(hero->get_id(), 0);
            copies.insert(hero->get_id());
            ++perPeer[hero->peerController.value_or("")];
        }
        EXPECT_EQ(copies.size(), 4u);
        for (Client* other : {&a, &b, &c}) {
            if (other == client) continue;
            EXPECT_EQ(perPeer[peerId(*other)], 2) << "pawns of client " << other->userId;
        }
    }
    // Nobody pings at first; after six seconds the lowest id is the host.
    EXPECT_TRUE(tickUntil([&] { return isHost(a); }, 250));
    ticks(10);
    EXPECT_TRUE(isHost(a));
    EXPECT_FALSE(isHost(b));
    EXPECT_FALSE(isHost(c));
    EXPECT_FALSE(log.contains("signal-token-xyz"));
    EXPECT_FALSE(log.contains("relay-secret"));
}

TEST_F(MultiClientTest, APushedPawnAndTheHostsCrateAreFollowedOnTheOtherClient)
{
    Client& a = addClient(1);
    Client& b = addClient(2);
    connectAll();
    ASSERT_TRUE(tickUntil([&] { return isHost(a); }, 250));
    const int copyOfHero = copyOf(b, a, 10);
    ASSERT_LT(copyOfHero, 0);
    const auto start = in(b, [&] { return positionOf(b, copyOfHero); });
    in(a, [&] {
        entity(a, 10)->physics->set_velocityX(3);
        entity(a, 20)->physics->set_velocityY(2);
        return 0;
    });
    ticks(30);
    auto there = in(a, [&] { return std::pair(positionOf(a, 10), positionOf(a, 20)); });
    auto here = in(b, [&] { return std::pair(positionOf(b, copyOfHero), positionOf(b, 20)); });
    EXPECT_GT(there.first.x, start.x + 60);
    // Within what one tick of states and the ring's lag can leave open.
    EXPECT_LT(distance(here.first, there.first), 12) << here.first.x << " vs " << there.first.x;
    EXPECT_LT(distance(here.second, there.second), 12) << here.second.y << " vs " << there.second.y;
    // B's own hero 10 never moved: the copy of A's hero is another entity.
    EXPECT_LT(std::abs(in(b, [&] { return positionOf(b, 10).x; }) - start.x), 40 + 1);
}

TEST_F(MultiClientTest, KeysPointerClicksAndSharedValuesArriveOnTheOtherClient)
{
    Client& a = addClient(1);
    Client& b = addClient(2);
    connectAll();
    const int copy10 = copyOf(b, a, 10);
    const int copy11 = copyOf(b, a, 11);
    ASSERT_TRUE(copy10 < 0 && copy11 < 0);
    Recorder::hits.clear();
    in(a, [&] { return stage->handleInput(testsupport::key(true, SDLK_RIGHT)); });
    ticks(4);
    in(a, [&] { return stage->handleInput(testsupport::key(false, SDLK_RIGHT)); });
    ticks(4);
    // On A its own heroes, on B only A's two heroes: down, then up.
    EXPECT_EQ(hitsOn("heroKeys", 1), (std::vector<Hit>{{1, 10, 0, 1}, {1, 10, 1, 1}, {1, 11, 0, 1}, {1, 11, 1, 1}}));
    std::vector<Hit> remote = {{2, std::min(copy10, copy11), 0, 1},
                               {2, std::min(copy10, copy11), 1, 1},
                               {2, std::max(copy10, copy11), 0, 1},
                               {2, std::max(copy10, copy11), 1, 1}};
    EXPECT_EQ(hitsOn("heroKeys", 2), remote);

    // The pointer: A's pointer position reaches A's heroes on B. A first position is handed out as it came and
    // settles at once, so the first of A's heroes polled takes it.
    Recorder::hits.clear();
    in(a, [&] { return stage->handleInput(testsupport::mouseMotion(140, 96)); });
    ticks(8);
    std::vector<Hit> ofCopies;
    for (const auto& h : hitsOn("heroPointer", 2))
        if (h.entityId == copy10 || h.entityId == copy11) ofCopies.push_back(h);
    ASSERT_EQ(ofCopies.size(), 2u);
    EXPECT_EQ(ofCopies, (std::vector<Hit>{{2, ofCopies[0].entityId, 0, 140}, {2, ofCopies[0].entityId, 1, 96}}));

    // A click on A's hero 10 fires "down" of the copy of that hero on B, and of no other.
    Recorder::hits.clear();
    in(a, [&] {
        platform::events::MouseEvent press(platform::events::MouseEvent::MOUSE_DOWN);
        return entity(a, 10)->get_mouseTarget()->dispatchEvent(press);
    });
    ticks(4);
    EXPECT_EQ(hitsOn("heroClicks", 1), (std::vector<Hit>{{1, 10, 0, 1}}));
    EXPECT_EQ(hitsOn("heroClicks", 2), (std::vector<Hit>{{2, copy10, 0, 1}}));

    // "S" on A adds one to A's crate's shared value; B's crate node receives the same number.
    Recorder::hits.clear();
    in(a, [&] { return stage->handleInput(testsupport::key(true, SDLK_s)); });
    ticks(4);
    in(a, [&] { return stage->handleInput(testsupport::key(false, SDLK_s)); });
    ticks(4);
    EXPECT_EQ(hitsOn("crateScore", 1), (std::vector<Hit>{{1, 20, 0, 1}}));
    EXPECT_EQ(hitsOn("crateScore", 2), (std::vector<Hit>{{2, 20, 0, 1}}));
    EXPECT_TRUE(page.errors.empty());
}

TEST_F(MultiClientTest, WhenTheHostLeavesTheNextLowestIdHostsAfterSixSecondsWithoutPings)
{
    Client& a = addClient(1);
    Client& b = addClient(2);
    Client& c = addClient(3);
    connectAll();
    ASSERT_TRUE(tickUntil([&] { return isHost(a); }, 250));
    ticks(30);
    page.takeAway(a.page);
    a.stepped = false;
    ticks(2);
    // A's pawns are gone from both.
    EXPECT_EQ(entitiesOf(b, HERO).size(), 4u);
    EXPECT_EQ(entitiesOf(c, HERO).size(), 4u);
    EXPECT_EQ(b.mpc->levelPeers.count(peerId(a)), 0u);
    int waited = 0;
    while (!isHost(b) && waited < 250) {
        tick();
        ++waited;
    }
    // The last ping came at most two seconds before A left; the election starts six seconds after it.
    const double seconds = waited * 0.033;
    EXPECT_TRUE(isHost(b));
    EXPECT_GT(seconds, 3.9);
    EXPECT_LT(seconds, 6.3);
    ticks(10);
    EXPECT_FALSE(isHost(c));
}

TEST_F(MultiClientTest, AClientThatStartsEditingDisconnectsAndTheOthersDropItsPawns)
{
    Client& a = addClient(1);
    Client& b = addClient(2);
    connectAll();
    in(b, [&] {
        b.mpc->disconnect();
        return 0;
    });
    ticks(3);
    EXPECT_EQ(entitiesOf(a, HERO).size(), 2u);
    EXPECT_EQ(entitiesOf(b, HERO).size(), 2u);
    EXPECT_FALSE(page.linked(a.page, b.page));
    EXPECT_EQ(a.mpc->levelPeers.size(), 0u);
}

TEST_F(MultiClientTest, ARunTimePawnAppearsEverywhereIsReplayedToALaterJoinerAndNotOnceItIsGone)
{
    Client& a = addClient(1);
    Client& b = addClient(2);
    connectAll();
    // Space on A: each of A's two heroes spawns an imp of A's own. B's copies of A's heroes get the key too, but
    // spawn nothing: they are not B's.
    in(a, [&] { return stage->handleInput(testsupport::key(true, SDLK_SPACE)); });
    ticks(4);
    in(a, [&] { return stage->handleInput(testsupport::key(false, SDLK_SPACE)); });
    ticks(4);
    auto spawned = entitiesOf(a, IMP);
    ASSERT_EQ(spawned.size(), 2u);
    for (const auto& imp : spawned) {
        EXPECT_LT(imp->get_id(), 0);
        EXPECT_TRUE(imp->isMine);
    }
    EXPECT_EQ(a.mpc->peerController->dynamicSpawnList.size(), 2u);
    // A's registry lists each by its id as well as among the pawns, as it lists the placed heroes.
    in(a, [&] {
        auto& registry = util::NetworkRegistry::get_instance();
        for (const auto& imp : spawned) {
            EXPECT_EQ(registry.entityById(imp->get_id()), imp) << imp->get_id();
            EXPECT_EQ(std::count(registry.pawnEntities.begin(), registry.pawnEntities.end(), imp), 1);
        }
        return 0;
    });
    // B shows them, each as its own negative id, steered by A, and spawned none of its own.
    ASSERT_EQ(entitiesOf(b, IMP).size(), 2u);
    for (const auto& imp : spawned) {
        const int copy = copyOf(b, a, imp->get_id());
        EXPECT_LT(copy, 0);
        auto shown = entity(b, copy);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->peerController.value_or(""), peerId(a));
        EXPECT_FALSE(shown->isMine);
    }

    // C arrives later: A replays its spawns, so C shows A's imps beside A's and B's heroes.
    Client& c = addClient(3);
    in(c, [&] {
        c.mpc->connect();
        return servicetest::stepUntil(*app, [&] { return c.mpc->peerController != nullptr; });
    });
    ASSERT_TRUE(tickUntil([&] { return c.mpc->levelPeers.size() == 2 && a.mpc->levelPeers.size() == 2; }));
    ticks(4);
    EXPECT_EQ(entitiesOf(c, HERO).size(), 2u + 2u + 2u);
    EXPECT_EQ(entitiesOf(c, IMP).size(), 2u);
    for (const auto& imp : spawned) EXPECT_LT(copyOf(c, a, imp->get_id()), 0) << imp->get_id();

    // On A one imp is destroyed (the Destroyer's way out of play) and the other removed by the Spawn node's
    // reset: neither is listed for replay or replicated any more.
    in(a, [&] {
        level_(a)->removeFromGame(spawned[0]);
        logic::Node::resetAll(false);
        return 0;
    });
    EXPECT_EQ(entitiesOf(a, IMP).size(), 0u);
    EXPECT_EQ(a.mpc->peerController->dynamicSpawnList.size(), 0u);
    in(a, [&] {
        auto& registry = util::NetworkRegistry::get_instance();
        for (const auto& imp : spawned) {
            EXPECT_FALSE(registry.isRegistered(imp->get_id()));
            EXPECT_EQ(std::count(registry.pawnEntities.begin(), registry.pawnEntities.end(), imp), 0);
        }
        return 0;
    });

    // D, arriving after that, gets A's two placed heroes and no imp.
    Client& d = addClient(4);
    in(d, [&] {
        d.mpc->connect();
        return servicetest::stepUntil(*app, [&] { return d.mpc->peerController != nullptr; });
    });
    ASSERT_TRUE(tickUntil([&] { return d.mpc->levelPeers.size() == 3; }));
    ticks(4);
    EXPECT_EQ(d.mpc->pawnMap[peerId(a)].size(), 2u);
    EXPECT_EQ(entitiesOf(d, IMP).size(), 0u);
    EXPECT_EQ(entitiesOf(d, HERO).size(), 2u + 2u + 2u + 2u);
    EXPECT_TRUE(page.errors.empty());
}

TEST_F(MultiClientTest, ALevelSwitchLeavesTheOldLevelsPeersAndMeetsThoseOfTheNewOne)
{
    Client& a = addClient(1);
    Client& b = addClient(2);
    Client& c = addClient(3);
    connectAll();
    // C goes on to level 8: A and B drop it and its heroes; C is alone there with its one hero.
    ASSERT_TRUE(switchLevel(c, LEVEL2));
    ticks(6);
    for (Client* stay : {&a, &b}) {
        SCOPED_TRACE("client " + std::to_string(stay->userId));
        EXPECT_EQ(stay->mpc->levelPeers.count(peerId(c)), 0u);
        EXPECT_EQ(stay->mpc->levelPeers.size(), 1u);
        EXPECT_EQ(entitiesOf(*stay, HERO).size(), 4u);
    }
    EXPECT_TRUE(c.mpc->levelPeers.empty());
    EXPECT_EQ(entitiesOf(c, HERO).size(), 1u);
    EXPECT_TRUE(c.mpc->inLevel);

    // B follows: A is left alone in level 7; B and C meet in level 8 and show each other's hero 40.
    ASSERT_TRUE(switchLevel(b, LEVEL2));
    ASSERT_TRUE(tickUntil([&] { return b.mpc->levelPeers.size() == 1 && c.mpc->levelPeers.size() == 1; }));
    ticks(6);
    EXPECT_TRUE(a.mpc->levelPeers.empty());
    EXPECT_EQ(entitiesOf(a, HERO).size(), 2u);
    for (auto [here, there] : {std::pair{&b, &c}, {&c, &b}}) {
        SCOPED_TRACE("client " + std::to_string(here->userId));
        EXPECT_EQ(here->mpc->levelPeers.count(peerId(*there)), 1u);
        auto heroes = entitiesOf(*here, HERO);
        ASSERT_EQ(heroes.size(), 2u);
        const int copy = copyOf(*here, *there, 40);
        ASSERT_LT(copy, 0);
        EXPECT_EQ(entity(*here, copy)->peerController.value_or(""), peerId(*there));
        EXPECT_EQ(entity(*here, 40)->isMine, true);
    }
    EXPECT_TRUE(page.errors.empty());
}

} // namespace
} // namespace mptest
