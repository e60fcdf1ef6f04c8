/*
 * Runs the four game flow nodes in small games and checks what they ask for: another level, a
 * pause, an opened address. A level change takes two steps: the node sets nextLevel on the current
 * level, and the world switches some frames later and then loads the entities. Tests of the
 * request alone read nextLevel straight after evaluate, while tests of the change itself also run
 * frames and wait with waitLoaded. The node under test belongs to the hero class, so it serves the
 * hero of whichever level is current.
 */
#include "logic/components/PlayFixture.h"
#include "logic/gameflow/Link.h"
#include "logic/gameflow/NextLevel.h"
#include "logic/gameflow/Pause.h"
#include "logic/gameflow/RestartGame.h"

// Restart, pause, next level and open a page, on a small game played through the world.

using namespace playtest;

namespace {

constexpr int HERO = 1;
constexpr int ROCK = 2;

class GameFlow : public PlayTest {
protected:
    // One class whose graph holds the node under test ("n") wired to Probe "out" (output 0) and Probe "out1"
    // (output 1), one entity of it in every level.
    void playFlow(const std::string& type, Value keys, const std::vector<std::string>& levelNames,
                  Value extraNodes = Value::array(), Value extraLinks = Value::array())
    {
        Value nodes = Value::array({node(type, "n", std::move(keys), 10), node("test.Probe", "p0", {{"tag", "out"}}),
                                    node("test.Probe", "p1", {{"tag", "out1"}})});
        Value links = Value::array({link("n", 0, "p0", 0)});
        // The second Probe is linked only for types that have a second output.
        if (portCounts(type).second > 1) links.push_back(link("n", 1, "p1", 0));
        for (auto& n : extraNodes) nodes.push_back(n);
        for (auto& l : extraLinks) links.push_back(l);
        std::vector<LevelSpec> levels;
        // Levels are numbered from 31 and a hero's id is its level's id plus 100, so the hero of
        // the second level is 132.
        int id = 31;
        for (const auto& name : levelNames) {
            levels.push_back({id, name, {{100 + id, HERO, 2, 2}}});
            ++id;
        }
        play({{HERO, "Hero", graph(nodes, links)}}, levels);
    }
    template <typename T> std::shared_ptr<T> flowNode() { return nodeOf<T>(HERO, "n"); }
    // Looks in the current level: null while that has no hero, and a different entity after a
    // switch, so a test that needs the old hero must keep its pointer.
    logic::EntityPtr hero() { return entitiesOf(HERO).empty() ? nullptr : entitiesOf(HERO).front(); }
    // Makes the level of that index current and waits for its entities.
    void goTo(size_t index)
    {
        // A failed wait is recorded and ends this helper, but the test that called it goes on.
        world->set_level(world->levels[index]);
        ASSERT_TRUE(waitLoaded());
    }
};

} // namespace

// Without a levelName the node finds the first level that bears the current level's name and takes
// the one after it: in A, B, A with index 2 current, "A" is found at 0 and the target is 1. With a
// levelName the last level of that name is taken: "B" in A, B, C, B is index 3.
TEST_F(GameFlow, NextLevelPicksItsTargetByName)
{
    struct Case {
        const char* title;
        std::vector<std::string> levels;
        size_t current;
        Value levelName;
        int target; // index into World.levels, -1: no switch requested
        // Whether the signal is passed on. Without a levelName it is held back, both when a next
        // level is found and when there is none; with one it passes even if no level has that
        // name.
        bool out;
        const char* logged;
    };
    const Case cases[] = {
        {"after the first level of the current level's name",
         {"A", "B", "A"},
         2,
         nullptr,
         1,
         false,
         "next level found: 'B', changing..."},
        {"the only level", {"Only"}, 0, nullptr, -1, false, "we're on the last level, no dice..."},
        {"the last of two levels of the name", {"A", "B", "C", "B"}, 0, "B", 3, true, nullptr},
        {"the empty text is a name", {"A", "B"}, 0, "", -1, true, nullptr},
        {"no level of the name", {"A", "B"}, 0, "Z", -1, true, nullptr},
        {"the current level again", {"A", "B"}, 1, "Restart Current", 1, true, "restart current level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Value keys = Value::object();
        // Null leaves the key out altogether. The empty text is stored and looked up as a name, so
        // it finds no level instead of the next one.
        if (!c.levelName.is_null()) keys["levelName"] = c.levelName;
        playFlow("logic.gameflow.NextLevel", keys, c.levels);
        // The game starts on level 0, so only another index needs a switch.
        if (c.current != 0) goTo(c.current);
        auto current = level();
        auto n = flowNode<logic::gameflow::NextLevel>();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->get_status(),
                  c.levelName.is_null() ? std::nullopt : std::optional(c.levelName.get<std::string>()));
        testsupport::LogCapture log;
        // Drops what the Probes have recorded so far, so that "out" shows this one signal only.
        seen().clear();
        n->evaluate(hero(), 7, 0);
        // A restart of the current level is a request like the others, with nextLevel pointing at
        // the level itself: target 1 while index 1 is current.
        if (c.target < 0)
            EXPECT_EQ(current->nextLevel, nullptr);
        else
            EXPECT_EQ(current->nextLevel, world->levels[size_t(c.target)]);
        EXPECT_EQ(values("out"), c.out ? std::vector<int>{7} : std::vector<int>{});
        if (c.logged) {
            EXPECT_TRUE(log.hasMessage(c.logged));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(GameFlow, RequestedLevelTakesOverAfterTheSwitchDelay)
{
    playFlow("logic.gameflow.NextLevel", Value::object(), {"First", "Second"});
    auto first = level();
    flowNode<logic::gameflow::NextLevel>()->evaluate(hero(), 1, 0);
    // Ten frames are fewer than the delay, so the old level and its hero must still be in place
    // although the request has been made.
    frames(10);
    EXPECT_EQ(level(), first) << "the level waits out its switch delay";
    EXPECT_TRUE(hero() != nullptr);
    // Runs through the rest of the delay and the loading of the second level.
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(level()->name(), "Second");
    EXPECT_EQ(entitiesOf(HERO).size(), 1u);
    EXPECT_EQ(entitiesOf(HERO).front()->get_id(), 132);
}

TEST_F(GameFlow, RestartReloadsTheFirstLevelWithoutPersistentObjects)
{
    playFlow("logic.gameflow.RestartGame", Value::object(), {"Only"});
    auto only = level();
    // Keeps the old hero alive through the reload, so its address cannot be used again and a
    // different pointer really means a new entity.
    auto before = hero();
    // Gives the restart a persistent object to forget; without it the size of 0 below would prove
    // nothing.
    game::Level::globals.set(before, "global");
    testsupport::LogCapture log;
    flowNode<logic::gameflow::RestartGame>()->evaluate(before, 4, 0);
    EXPECT_TRUE(log.hasMessage("Restart!"));
    EXPECT_EQ(only->nextLevel, only);
    EXPECT_EQ(game::Level::globals.size(), 0u) << "persistent objects are forgotten";
    EXPECT_EQ(values("out"), std::vector<int>{4});
    frames(20);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(level(), only) << "the same level, loaded afresh";
    ASSERT_NE(hero(), nullptr);
    EXPECT_NE(hero(), before) << "its entities are made again";
}

TEST_F(GameFlow, RestartIsRefusedWhileALevelLoadsAndWithNoLevelsSwitchesNowhere)
{
    playFlow("logic.gameflow.RestartGame", Value::object(), {"First", "Second"});
    auto restart = flowNode<logic::gameflow::RestartGame>();
    // The first level's hero goes on being used after the switch, since the node puts its request
    // on the world's current level whichever entity signals.
    auto e = hero();

    world->set_level(world->levels[1]);
    auto loading = level();
    // The refusal depends on the level still loading, so the test stops here if it has already
    // finished.
    ASSERT_FALSE(loading->get_loaded());
    {
        testsupport::LogCapture log;
        restart->evaluate(e, 1, 0);
        EXPECT_TRUE(log.hasMessage("Warning: Already restarting, refusing to do it again"));
        EXPECT_FALSE(log.contains("Restart!"));
    }
    // A refused restart leaves no request behind and does not pass the signal on.
    EXPECT_EQ(loading->nextLevel, nullptr);
    EXPECT_TRUE(values("out").empty());
    ASSERT_TRUE(waitLoaded());

    // Two requests in one frame both succeed; with no levels at all nothing is requested.
    restart->evaluate(e, 2, 0);
    // A request that is waiting does not block another; only a level that is still loading does.
    restart->evaluate(e, 3, 0);
    EXPECT_EQ(level()->nextLevel, world->levels[0]);
    // Cleared so that a null after the next signal can only mean that no level was requested.
    level()->nextLevel = nullptr;
    // The list is put back at the end, so the fixture is taken down with its levels in place.
    auto kept = world->levels;
    world->levels.clear();
    restart->evaluate(e, 5, 0);
    EXPECT_EQ(level()->nextLevel, nullptr);
    // The 1 is missing because it was refused during loading. The 5 passes on although there was
    // no level to go to.
    EXPECT_EQ(values("out"), (std::vector<int>{2, 3, 5}));
    world->levels = kept;
}

TEST_F(GameFlow, PauseHoldsPhysicsAndTriggersUntilAPausedTriggerPlaysAgain)
{
    // Hero: pauses in its first frame; a trigger that runs while paused (as a mouse click does) plays again in
    // its third poll. Rock falls under gravity and gets a message to itself every frame.
    Value heroNodes =
        Value::array({node("logic.gameflow.Pause", "n", Value::object(), 10),
                      node("test.Tick", "pause", {{"value", 1}, {"from", 0}, {"count", 1}}, 1),
                      node("test.Tick", "click", {{"value", 1}, {"paused", true}, {"from", 2}, {"count", 1}}, 2),
                      node("test.Probe", "p0", {{"tag", "out"}}), node("test.Probe", "p1", {{"tag", "out1"}})});
    // Input 0 pauses and is answered on output 0, input 1 plays again and is answered on output 1,
    // so "out" and "out1" tell the two apart.
    Value heroLinks = Value::array(
        {link("pause", 0, "n", 0), link("click", 0, "n", 1), link("n", 0, "p0", 0), link("n", 1, "p1", 0)});
    // The Tick is marked to run while paused, so messages keep being sent and the "mail" Probe
    // shows whether they are still delivered.
    Value rockNodes = Value::array({node("test.Tick", "t", {{"paused", true}, {"value", 9}}),
                                    node("logic.components.Message", "m", {{"msg", "m"}, {"sendToSelf", true}}),
                                    node("logic.components.Mailbox", "box", {{"msg", "m"}}),
                                    node("test.Probe", "got", {{"tag", "mail"}})});
    Value rockLinks = Value::array({link("t", 0, "m", 0), link("box", 0, "got", 0)});
    // Calls play() directly because playFlow makes a game of one class only. The rock falls
    // because its class has gravity on and the world's settings give it a strength.
    play({{HERO, "Hero", graph(heroNodes, heroLinks)},
          {ROCK, "Rock", graph(rockNodes, rockLinks), {{"moves", true}, {"gravity", true}}}},
         {{31, "Only", {{101, HERO, 2, 2}, {102, ROCK, 5, 2}}}}, {{"gravityY", 10}});
    auto rock = entitiesOf(ROCK).front();

    // Polls are counted from 0. In frame 1 "pause" fires, frame 2 passes while paused, and in
    // frame 3 "click" reaches its poll 2 and starts the game again.
    frames(1);
    EXPECT_TRUE(world->paused);
    EXPECT_EQ(values("out"), std::vector<int>{1});
    // Read after the frame that paused, so a physics step made earlier in that frame does not
    // count.
    double y = rock->get_origin().y;
    size_t mail = values("mail").size();
    frames(1);
    EXPECT_TRUE(world->paused);
    EXPECT_EQ(rock->get_origin().y, y) << "no physics step while paused";
    EXPECT_GT(values("mail").size(), mail) << "mailbox passes still run";
    frames(1);
    EXPECT_FALSE(world->paused);
    // Playing again adds nothing to "out"; the second signal shows on "out1" alone.
    EXPECT_EQ(values("out"), std::vector<int>{1});
    EXPECT_EQ(values("out1"), std::vector<int>{1});
    frames(3);
    EXPECT_GT(rock->get_origin().y, y) << "physics steps again";
}

TEST_F(GameFlow, OpenUrlOpensOnlyWebAddressesAndKeepsRefusalsOnTheNode)
{
    struct Case {
        const char* title;
        Value url;
        std::vector<std::string> opened;
        std::optional<std::string> error; // start of the node's error message
        // Text that must not appear in the message, null for no check: the query with the token is
        // left out when a local file is refused.
        const char* absentFromError;
    };
    const Case cases[] = {
        {"no address", nullptr, {}, std::string("No URL set"), nullptr},
        {"a web page", "https://example.test/page?x=1", {"https://example.test/page?x=1"}, std::nullopt, nullptr},
        {"a local file",
         "file:///etc/passwd?token=s3cret",
         {},
         std::string("Error #2137: cannot open file:///etc/passwd"),
         "s3cret"},
        {"a script", "javascript:alert(1)", {}, std::string("Error #2137: cannot open javascript:alert(1)"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Value keys = Value::object();
        if (!c.url.is_null()) keys["url"] = c.url;
        playFlow("logic.gameflow.Link", keys, {"Only"});
        std::vector<std::string> opened;
        // Takes the place of the real opener, so no browser starts and the address is recorded
        // instead.
        platform::net::URLNavigator::setOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        auto n = flowNode<logic::gameflow::Link>();
        testsupport::LogCapture log;
        n->evaluate(hero(), 6, 0);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(values("out"), std::vector<int>{6}) << "out fires after an error too";
        if (c.error) {
            ASSERT_TRUE(n->errorMessage.has_value());
            // rfind with position 0 can match only at the start, so 0 means that the message
            // begins with the expected text.
            EXPECT_EQ(n->errorMessage->rfind(*c.error, 0), 0u) << *n->errorMessage;
            // The log line is looked for only when an address was given and refused, not when none
            // was set.
            if (c.url.is_string()) {
                EXPECT_TRUE(log.hasMessage("Unknown exception : " + *n->errorMessage));
            }
            if (c.absentFromError) {
                EXPECT_EQ(n->errorMessage->find(c.absentFromError), std::string::npos);
            }
        } else {
            EXPECT_FALSE(n->errorMessage.has_value());
        }
        EXPECT_TRUE(log.contains("[Link]:"));
        TearDown();
        SetUp();
    }
}

TEST_F(GameFlow, PaletteOffersTheFourNodesUnderGameFlow)
{
    // Maps the type name to the palette label and the group, in that order.
    std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"logic.gameflow.RestartGame", {"Restart Game", "Game Flow"}},
        {"logic.gameflow.Pause", {"Pause Game", "Game Flow"}},
        {"logic.gameflow.NextLevel", {"Next Level", "Game Flow"}},
        {"logic.gameflow.Link", {"Open URL", "Game Flow"}},
    };
    for (const auto& [type, labels] : expected) {
        const auto* entry = logic::NodeRegistry::instance().entry(type);
        // Fatal, because the entry is dereferenced below.
        ASSERT_NE(entry, nullptr) << type;
        EXPECT_EQ(entry->label, labels.first);
        EXPECT_EQ(entry->group, labels.second);
    }
}

// A number where a text belongs is refused with a single log line. The node then acts as if no
// name were stored: from "A" it goes on to the level at index 1.
TEST_F(GameFlow, AStoredLevelNameOfTheWrongTypeIsLoggedAndLeftUnset)
{
    // Opened before playFlow, because the stored keys are read while the game is being built.
    testsupport::LogCapture log;
    playFlow("logic.gameflow.NextLevel", {{"levelName", 5}}, {"A", "B"});
    auto n = flowNode<logic::gameflow::NextLevel>();
    EXPECT_FALSE(n->get_levelName().has_value());
    EXPECT_EQ(log.count("unable to deserialize property:levelName"), 1u);
    n->evaluate(hero(), 1, 0);
    EXPECT_EQ(level()->nextLevel, world->levels[1]) << "unset: the next level";
}
