/*
 * Checks what the GameCenter and Ad nodes ask of the platform by comparing the calls it records as
 * text, and what they send to their outputs. Both set their service up once per program run, while
 * a level's graph is loaded, and remember that in static flags. The flags and call lists therefore
 * have to be cleared before each level is played. The closing of an ad arrives through
 * AdMob::onInterstitialEvent, which the tests call themselves.
 */
#include "logic/components/Ad.h"
#include "logic/components/GameCenter.h"
#include "logic/components/PlayFixture.h"
#include "platform/net/AdMob.h"
#include "platform/net/GameCenter.h"

// The leaderboard and ad nodes on the desktop's recording extensions.

using namespace playtest;
using platform::net::AdMob;

namespace {

constexpr int MOBILE_HERO = 1;

class Mobile : public PlayTest {
protected:
    void SetUp() override
    {
        // The two set-up flags hold for a program run; each test here stands for a fresh run.
        logic::components::GameCenter::gcInitialized = false;
        // Left at true by an earlier test, this would suppress the set-up calls that the tests
        // expect.
        logic::components::Ad::admobInitialized = false;
        platform::net::GameCenter::clearCalls();
        AdMob::clearCalls();
        AdMob::onInterstitialEvent = nullptr;
        PlayTest::SetUp();
    }
    void TearDown() override
    {
        // The callback is static and would outlast the nodes of this test, so it is dropped before
        // the game is torn down.
        AdMob::onInterstitialEvent = nullptr;
        PlayTest::TearDown();
    }
    // Nodes "a" and "b" of the type, each output to a Probe tagged "<node><output>".
    void playTwo(const std::string& type, Value a, Value b)
    {
        Value nodes = Value::array({node(type, "a", std::move(a)), node(type, "b", std::move(b))});
        Value links = Value::array();
        for (const char* n : {"a", "b"})
            for (int i = 0; i < portCounts(type).second; ++i) {
                // Output 2 of node "b", for example, gets the tag "b2" and the Probe id "pb2".
                std::string tag = std::string(n) + std::to_string(i);
                nodes.push_back(node("test.Probe", "p" + tag, {{"tag", tag}}));
                links.push_back(link(n, i, "p" + tag, 0));
            }
        // Two entities of one class, so a test can tell which of them a shared node remembered.
        play({{MOBILE_HERO, "Hero", graph(nodes, links)}},
             {{31, "Only", {{101, MOBILE_HERO, 1, 1}, {102, MOBILE_HERO, 3, 1}}}});
    }
    std::vector<std::string> adCalls() const { return AdMob::calls(); }
};

} // namespace

TEST_F(Mobile, LeaderBoardSignsInOnceAndPassesScoresOn)
{
    testsupport::LogCapture log;
    // Both nodes are loaded here, but only one of them performs the sign-in.
    playTwo("logic.components.GameCenter", {{"leaderboardID", "hiscores"}}, Value::object());
    EXPECT_EQ(log.count("GameCenter initialized"), 1u);
    auto board = nodeOf<logic::components::GameCenter>(MOBILE_HERO, "a");
    // Input 0 reports its value as a score. Input 1 opens the board, and its value 3 is only
    // passed on.
    board->evaluate(entity(101), 120, 0);
    board->evaluate(entity(101), 3, 1);
    EXPECT_TRUE(log.hasMessage("Evaluate Leaderboard - new high score:120"));
    EXPECT_TRUE(log.hasMessage("Evaluate Leaderboard - show Leaderboard"));
    EXPECT_EQ(values("a0"), std::vector<int>{120});
    EXPECT_EQ(values("a1"), std::vector<int>{3});
    EXPECT_EQ(platform::net::GameCenter::calls(),
              (std::vector<std::string>{"authenticate()", "reportScore(hiscores, 120)", "showLeaderboard(hiscores)"}));
    nodeOf<logic::components::GameCenter>(MOBILE_HERO, "b")->evaluate(entity(101), 5, 0);
    EXPECT_EQ(platform::net::GameCenter::calls().back(), "reportScore(, 5)") << "a stored node without an id has none";
}

TEST_F(Mobile, TheFirstAdNodeSetsTheExtensionUpAndAloneHearsItsClose)
{
    playTwo("logic.components.Ad",
            {{"bannerIdAndroid", "bA"},
             {"interstitialIdAndroid", "iA"},
             {"bannerIdIos", "bI"},
             {"interstitialIdIos", "iI"},
             {"testMode", true},
             {"gravityMode", "BOTTOM"}},
            {{"bannerIdAndroid", "other"}, {"interstitialIdAndroid", "other"}, {"gravityMode", "TOP"}});
    // These calls come from loading alone, before any input. Node "a" is first, so its ids and
    // gravity are used and "other" from node "b" appears nowhere.
    EXPECT_EQ(adCalls(), (std::vector<std::string>{"enableTestingAds()", "initAndroid(bA, iA, BOTTOM)",
                                                   "initIOS(bI, iI, BOTTOM)"}));
    auto first = nodeOf<logic::components::Ad>(MOBILE_HERO, "a");
    auto second = nodeOf<logic::components::Ad>(MOBILE_HERO, "b");
    first->evaluate(entity(101), 11, 0);
    first->evaluate(entity(101), 12, 2);
    EXPECT_EQ(values("a0"), std::vector<int>{11});
    EXPECT_EQ(values("a2"), std::vector<int>{12});
    // Sent for 102 and not 101, so the close below has to fire for the entity remembered here,
    // with its value 13.
    first->evaluate(entity(102), 13, 1);
    EXPECT_TRUE(values("a1").empty()) << "\"full\" fires nothing itself";
    ASSERT_TRUE(AdMob::onInterstitialEvent);
    AdMob::onInterstitialEvent("OPENED");
    EXPECT_TRUE(values("a1").empty());
    AdMob::onInterstitialEvent("CLOSED");
    ASSERT_EQ(seenBy("a1").size(), 1u);
    EXPECT_EQ(seenBy("a1")[0].entity, 102);
    EXPECT_EQ(seenBy("a1")[0].value, 13);
    // Node "b" requests an ad as well, but the close still goes to "a", which repeats its
    // remembered 13.
    second->evaluate(entity(101), 14, 1);
    AdMob::onInterstitialEvent("CLOSED");
    EXPECT_TRUE(values("b1").empty()) << "only the first node's close ever fires";
    EXPECT_EQ(values("a1"), (std::vector<int>{13, 13}));
    // Three calls from the set-up and one for each of the four evaluations; the events add none.
    EXPECT_EQ(adCalls().size(), 3u + 4u);
}

TEST_F(Mobile, AdWithoutAKnownGravityUsesTop)
{
    struct Case {
        const char* title;
        Value gravity; // null: no key stored
        const char* logged;
    };
    const Case cases[] = {
        {"missing", nullptr, "Error: GravityMode cannot be null!"},
        {"no such value", "MIDDLE", "Error: unknown GravityMode 'MIDDLE', using TOP"},
        {"a number", 3, "Error: unknown GravityMode '3', using TOP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Value keys = {{"bannerIdAndroid", "b"}, {"interstitialIdAndroid", "i"}, {"testMode", false}};
        if (!c.gravity.is_null()) keys["gravityMode"] = c.gravity;
        // Started before the level is played, because these messages are logged during the set-up.
        testsupport::LogCapture log;
        playTwo("logic.components.Ad", keys, Value::object());
        EXPECT_TRUE(log.hasMessage(c.logged));
        EXPECT_TRUE(log.hasMessage("TEST MODE DISABLED"));
        ASSERT_GE(adCalls().size(), 1u);
        // With testMode false there is no call to enable testing, so the Android set-up comes
        // first in the list.
        EXPECT_EQ(adCalls()[0], "initAndroid(b, i, TOP)");
        EXPECT_EQ(nodeOf<logic::components::Ad>(MOBILE_HERO, "a")->gravityMode, std::optional<std::string>("TOP"));
        // The rebuild also clears the set-up flags; without it the second row would make no set-up
        // calls.
        TearDown();
        SetUp();
    }
}

TEST_F(Mobile, ACloseForAnEntityReleasedMeanwhileFiresNothing)
{
    playTwo("logic.components.Ad", Value::object(), Value::object());
    auto ad = nodeOf<logic::components::Ad>(MOBILE_HERO, "a");
    {
        // The scope ends after the cleanup, so by the time of the close the entity has lost its
        // class and the test no longer holds it.
        auto passing = cls(MOBILE_HERO)->createEntity(10, 10, false);
        ad->evaluate(passing, 21, 1);
        passing->cleanup();
    }
    AdMob::onInterstitialEvent("CLOSED");
    EXPECT_TRUE(values("a1").empty());
}
