// A new game from the home menu: the request the service receives, its replies, and a second "make" while the
// first one runs.
#include "ShellFixture.h"

using app::Builder;
using shelltest::ShellTest;

namespace {

// Checks how the controller asks the service for a new game and what it does with the reply. Each
// test begins on the home menu with a user's token and id already set, presses "make", and steps
// the app until the request's client is gone. The outcome is then read from the requests the
// service recorded, the ids the world was told to load, and the log.
class BuilderNewGame : public ShellTest {
protected:
    // The configuration must name the service before start() reads it, and the token is set
    // afterwards on the user the started builder holds. A failed ASSERT in here makes GoogleTest
    // skip the test body.
    void SetUp() override
    {
        ShellTest::SetUp();
        account = service.addUser("maker", "m@example.org", "pw");
        buildconfig::BuildConfig::gameId = 0;
        writeConfig(service.baseURL());
        start();
        ASSERT_TRUE(builder->homeScreen);
        builder->user->authToken = account.token;
        model::User::id = account.id;
    }
    // The client is dropped after a good reply and after a failed one, so true means finished, not
    // succeeded. It is also true when no request was ever sent.
    bool answered()
    {
        return servicetest::stepUntil(*app, [this] { return !builder->newGameClient; });
    }

    servicetest::ServiceStandIn service;
    servicetest::ServiceStandIn::Account account;
};

} // namespace

TEST_F(BuilderNewGame, TwoMakeClicksSendOneRequestThatLoadsTheNewGame)
{
    testsupport::LogCapture logs;
    menu(app::HomeScreen::MAKE);
    // Nothing waits for the answer between the two clicks, so this one meets the client of the
    // first and is turned down with a log line.
    menu(app::HomeScreen::MAKE);
    EXPECT_TRUE(logs.contains("new game request still running"));
    ASSERT_TRUE(answered());
    auto sent = service.requestsFor("/game/new");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].query, "game[quarvel_version]=2&game[client_version]=2&game[client_platform]=windows"
                             "&auth_token=" +
                                 account.token);
    ASSERT_EQ(world->loads.size(), 1u);
    const int id = world->loads[0];
    EXPECT_EQ(service.game(id)["client_platform"], "windows");
    EXPECT_TRUE(logs.hasMessage("New game created:" + std::to_string(id)));
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE) << "a new game opens in the editor";
    EXPECT_FALSE(logs.contains(account.token)) << "the token never reaches the log";

    // The client that answered is gone; the next make sends again.
    platform::events::Event click("click");
    // The new game has opened in the editor, so the home menu has to be brought back before "make"
    // can be chosen again.
    builder->goHome(click);
    menu(app::HomeScreen::MAKE);
    ASSERT_TRUE(answered());
    EXPECT_EQ(service.requestsFor("/game/new").size(), 2u);
}

TEST_F(BuilderNewGame, RepliesThatAreNoGameIdLoadNothing)
{
    // Two kinds of failure with their own messages: a 200 reply that parses but holds no positive
    // number, and a reply that is not JSON or has an error status.
    struct Case {
        const char* what;
        int status;
        const char* body;
        const char* logged;
    } cases[] = {
        {"zero", 200, "0", "Error creating game"},
        {"negative", 200, "-4", "Error creating game"},
        {"null", 200, "null", "Error creating game"},
        {"text", 200, "\"a new game\"", "Error creating game"},
        {"record", 200, "{\"id\": 9}", "Error creating game"},
        {"not JSON", 200, "<html>", "Unable to create new game."},
        {"server error", 500, "{\"error\": \"boom\"}", "Unable to create new game."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.answer("/game/new", {c.status, std::string(c.body)});
        testsupport::LogCapture logs;
        menu(app::HomeScreen::MAKE);
        ASSERT_TRUE(answered());
        EXPECT_TRUE(logs.hasMessage(c.logged));
        // The list is not cleared between cases, so one wrong load would also fail the cases after
        // it and the final comparison with 31.
        EXPECT_TRUE(world->loads.empty());
        EXPECT_EQ(children(), (std::vector<std::string>{"homeScreen"})) << "the home menu stays as it was";
    }
    // A positive id given as a number text still loads: the reply is read as a number.
    service.answer("/game/new", {200, std::string("\"31\"")});
    menu(app::HomeScreen::MAKE);
    ASSERT_TRUE(answered());
    EXPECT_EQ(world->loads, (std::vector<int>{31}));
}
