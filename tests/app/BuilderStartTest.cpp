// The controller's start: from the configuration to the home menu or to the loaded game's first switch, and
// the one chain every game load ends in.
#include "ShellFixture.h"
#include "app/DocumentClass.h"
#include "app/Main.h"

using app::Builder;
using platform::display::Sprite;
using shelltest::ShellTest;

namespace {

// Adds nothing to the shared fixture. The separate name groups the start tests, and each of them
// begins from the fixture's own SetUp.
class BuilderStart : public ShellTest { };

// The mode change has to be heard from two senders, the key handler and the grid's toolbar, so
// both are asked. The null checks stand before the calls: without a key handler or a toolbar the
// answer is false instead of a crash.
bool listensForCommands(const Builder& builder)
{
    return builder.keyhandler && builder.keyhandler->hasEventListener(ui::KeyHandler::MODE_CHANGE) &&
           builder.keyhandler->hasEventListener(ui::KeyHandler::DEBUG_MODE) &&
           builder.keyhandler->hasEventListener(ui::KeyHandler::SCREEN_SHOT) && app::Grid::toolbar &&
           app::Grid::toolbar->hasEventListener(ui::KeyHandler::MODE_CHANGE);
}

} // namespace

// Each row is a whole start. Rows with `loaded` 0 end at the home menu and leave the loop body
// early. The others are checked twice, while the load is held open and again once it has finished,
// because the mode changes between the two.
TEST_F(BuilderStart, DecisionsFromBuiltInIdConfigurationIdAndMode)
{
    struct Case {
        int builtIn;
        const char* gameId; // the configuration's "gameId", null for none
        const char* mode; // the configuration's "mode", null for none
        int loaded; // the game loaded, 0: the home menu (for -7 too, kept as the game id)
        bool embedded;
        int modeAtInit; // Builder::mode once init has run (before the world's "complete")
    };
    // A configured id replaces the built-in one even when it reads as 0: "abc" over 1322604 opens
    // the home menu. Numbers are read leniently, so " 42x" gives 42 and "0x10" gives 16. PLAY_MODE
    // is still set after init just in the rows that have neither a game to load nor a configured
    // mode.
    constexpr int B = Builder::BUILD_MODE, P = Builder::PLAY_MODE;
    // clang-format off
    const Case cases[] = {
        {0,       nullptr, nullptr, 0,       false, P},
        {0,       nullptr, "play",  0,       false, B},
        {0,       nullptr, "embed", 0,       true,  B},
        {0,       "42",    nullptr, 42,      false, B},
        {0,       "0x2A",  nullptr, 42,      false, B},
        {0,       "abc",   nullptr, 0,       false, P},
        {0,       "-7",    "play",  0,       false, B},
        {1322604, nullptr, nullptr, 1322604, false, B},
        {1322604, nullptr, "play",  1322604, false, B},
        {1322604, nullptr, "embed", 1322604, true,  B},
        {1322604, "42",    nullptr, 42,      false, B},
        {1322604, " 42x",  "embed", 42,      true,  B},
        {1322604, "0x10",  "play",  16,      false, B},
        {1322604, "abc",   nullptr, 0,       false, P},
        {1322604, "0",     "embed", 0,       true,  B},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.builtIn) + " / " + (c.gameId ? c.gameId : "none") + " / " +
                     (c.mode ? c.mode : "none"));
        // The test framework runs SetUp once per test, not per row, so the fixture is taken down
        // and built again by hand. Without this the controller's statics, such as `mode` and
        // `startupComplete`, would carry over from the row before. The framework's own TearDown
        // then closes the last row.
        TearDown();
        SetUp();
        buildconfig::BuildConfig::gameId = c.builtIn;
        // A held load is recorded in `loads` but does not complete until finishLoad is called.
        // That gap is what makes the state under the loading window observable.
        world->holdLoads = true;
        std::string extra;
        if (c.gameId) extra += std::string("<gameId>") + c.gameId + "</gameId>";
        if (c.mode) extra += std::string("<mode>") + c.mode + "</mode>";
        writeConfig("http://127.0.0.1:9", extra);
        testsupport::LogCapture logs;
        start();

        EXPECT_EQ(Builder::mode, c.modeAtInit);
        EXPECT_EQ(Builder::embedded, c.embedded);
        EXPECT_EQ(Builder::playOnly, c.loaded > 0);
        EXPECT_EQ(Builder::bundled, c.loaded > 0);
        // The game id equals the loaded id except for "-7": the negative number is kept in
        // Builder::gameId, while playOnly, bundled and the list of loads treat it as no game.
        EXPECT_EQ(Builder::gameId, c.gameId && std::string(c.gameId) == "-7" ? -7 : c.loaded);
        // Without a game there is no held load to finish, so the row ends here. The missing key
        // handler shows that the dispatcher comes with a game and not with the menu.
        if (c.loaded == 0) {
            EXPECT_TRUE(world->loads.empty());
            EXPECT_EQ(children(), (std::vector<std::string>{"homeScreen"}));
            EXPECT_EQ(Builder::mode, c.modeAtInit) << "nothing switches on the home menu";
            EXPECT_FALSE(builder->keyhandler);
            continue;
        }
        EXPECT_EQ(world->loads, (std::vector<int>{c.loaded}));
        EXPECT_EQ(children(), (std::vector<std::string>{"loadingWindow"})) << "the loading window alone";
        EXPECT_FALSE(builder->keyhandler) << "no dispatcher before the first game is in";

        // The whole end of the load runs inside this call, so the mode, the log and the children
        // can be checked right after it without stepping the program.
        world->finishLoad();
        EXPECT_EQ(Builder::mode, Builder::PLAY_MODE) << "the first switch goes into play";
        EXPECT_TRUE(Builder::startupComplete);
        EXPECT_TRUE(logs.hasMessage(" =============================== PLAY MODE ================================="));
        EXPECT_EQ(children(), (std::vector<std::string>{"world", "grid", "growl", "returnWindow", "tip", "editButton",
                                                        "homeButton"}));
        // The key handler exists in embedded rows too. What differs there is that the command
        // listeners are not attached, which is why its existence and its listeners are checked
        // separately.
        ASSERT_TRUE(builder->keyhandler);
        EXPECT_EQ(listensForCommands(*builder), !c.embedded) << "an embedded player takes no commands";
    }
}

// The configured "0x2A" wins over the built-in id and is logged as 42, so the list covers the
// override branch as well as the plain sequence. The load is not held, and the single start()
// reaches the play mode line.
TEST_F(BuilderStart, LogLinesOfTheStartInOrder)
{
    buildconfig::BuildConfig::gameId = 1322604;
    writeConfig("http://127.0.0.1:9", "<gameId>0x2A</gameId>");
    testsupport::LogCapture logs;
    start();
    std::vector<std::string> wanted = {"Quarvel app startup",
                                       "CLIENT_PLATFORM:windows",
                                       "added to stage, winscale:1",
                                       "dpi:96 screenDensity:1 scale:1",
                                       "load config and set up resize handler",
                                       "game id in build config:1322604",
                                       "game id override in config",
                                       "game id:42 user id:0",
                                       "** Game Loaded **",
                                       "** Perms Loaded **",
                                       ">>> toggle mode full - mode:1",
                                       " =============================== PLAY MODE ================================="};
    // `at` is the index of the next message to find. It moves forward on a match and never back,
    // so other lines may stand between the wanted ones, but a wanted line that comes too early is
    // not counted.
    size_t at = 0;
    for (const auto& line : logs.lines()) {
        // Compares the end of the line, so whatever precedes the message is ignored. The length
        // test must come before the subtraction: a line of 5 characters against the 19 of "Quarvel
        // app startup" would otherwise wrap the unsigned difference to a huge position.
        if (at < wanted.size() && line.size() >= wanted[at].size() &&
            line.compare(line.size() - wanted[at].size(), std::string::npos, wanted[at]) == 0)
            ++at;
    }
    // If a message is missing, `at` stays on it, so the failure text names the first one that was
    // not found in its place.
    EXPECT_EQ(at, wanted.size()) << "missing or out of order: " << (at < wanted.size() ? wanted[at] : "");
}

// Builds the document root directly instead of calling start(), because the question is what has
// already happened when its construction returns. The world factory serves as a probe from the
// middle of init.
TEST_F(BuilderStart, StartUpIsSynchronousInsideTheDocumentRoot)
{
    buildconfig::BuildConfig::gameId = 1322604;
    noConfig();
    // The holder is on the stage before the root is created in it, so the root's start can run
    // during its construction instead of waiting for a later add.
    auto holder = Sprite::create();
    stage->addChild(holder);
    // Both flags begin with the opposite of what is expected, so a factory that is never called
    // fails the two checks below instead of passing them.
    bool overlayPlacedAtInit = true;
    bool instanceSetAtInit = false;
    Builder::worldFactory = [&] {
        overlayPlacedAtInit = app::Main::overlay && app::Main::overlay->parent();
        instanceSetAtInit = Builder::instance != nullptr;
        return world;
    };
    testsupport::LogCapture logs;
    auto root = app::DocumentClass::create(holder);
    EXPECT_FALSE(overlayPlacedAtInit) << "init runs before the document root adds its overlay";
    EXPECT_TRUE(instanceSetAtInit);
    EXPECT_TRUE(logs.hasMessage(" =============================== PLAY MODE ================================="))
        << "a packaged game plays before the document root's construction returns";
    // The controller is the first child and the overlay the second, which draws the overlay above
    // everything the controller shows.
    builder = std::static_pointer_cast<Builder>(root->getChildAt(0));
    EXPECT_EQ(root->getChildAt(1), app::Main::overlay);
    holder->removeChild(root);
}

// Opens the same game twice from the menu, first as its author and then as somebody else. The
// teams request sits between the world's completion and the switch into the editor, so the
// author's load ends later than the other one.
TEST_F(BuilderStart, TheLoadChainAskForTeamsOnlyFromTheAuthor)
{
    servicetest::ServiceStandIn service;
    auto author = service.addUser("author", "a@example.org", "pw");
    service.addTeam(author.id, {{"id", 5}, {"name", "Crew"}});
    buildconfig::BuildConfig::gameId = 0;
    writeConfig(service.baseURL());
    start();
    ASSERT_TRUE(builder->homeScreen);
    // Setting the token and the user id directly takes the place of a sign-in. The id is what
    // makes the difference below: the world's authorId equals it in the first row and is one
    // higher in the second.
    builder->user->authToken = author.token;
    model::User::id = author.id;

    struct Case {
        int authorId;
        bool teamsAsked;
    } cases[] = {{author.id, true}, {author.id + 1, false}};
    // Empty in the first row, then holds the key handler of the row before. Being a shared pointer
    // it keeps that object alive, so a newly made handler could not pass the comparison by reusing
    // its address.
    std::shared_ptr<ui::KeyHandler> dispatcher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authorId);
        // Forgets the requests of the row before, so that the count of team requests at the end
        // belongs to this row alone.
        service.clearRequests();
        world->authorId = c.authorId;
        world->holdLoads = true;
        menu(app::HomeScreen::PLAY);
        ASSERT_TRUE(builder->playScreen);
        choose(77);
        EXPECT_EQ(children(), (std::vector<std::string>{"playScreen", "homeButton", "loadingWindow"}))
            << "the browser stays under the loading window";
        world->finishLoad();
        // The teams come from the service, which needs steps of the program to answer, and the
        // browser leaves once they are in. For a game by another author the chain has already
        // ended when finishLoad returns, so there is nothing to wait for.
        if (c.teamsAsked) {
            EXPECT_EQ(children().back(), "loadingWindow") << "waits for the teams";
            ASSERT_TRUE(servicetest::stepUntil(*app, [&] { return !builder->playScreen; }));
            EXPECT_EQ(model::User::teams.size(), 1u);
        }
        EXPECT_EQ(service.requestsFor("/dev_teams/mine").size(), c.teamsAsked ? 1u : 0u);
        EXPECT_EQ(Builder::mode, Builder::BUILD_MODE) << "a game opened from the menu opens in the editor";
        EXPECT_EQ(children(), (std::vector<std::string>{"world", "grid", "growl", "returnWindow", "tip", "editButton",
                                                        "homeButton"}));
        ASSERT_TRUE(builder->keyhandler);
        if (dispatcher) {
            EXPECT_EQ(dispatcher, builder->keyhandler) << "one dispatcher across loads";
        }
        dispatcher = builder->keyhandler;
        // Returns to the home menu, which the next row needs before it can press Play again. It
        // also shows that leaving the editor sets the mode back to play.
        platform::events::Event click("click");
        builder->goHome(click);
        EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
        ASSERT_TRUE(builder->homeScreen);
    }
}

// All three rows must end in the same place, the home menu with id 0. The built-in id is 0 as
// well, so no game can come from there and hide what the file contributed.
TEST_F(BuilderStart, NoConfigurationOrOneThatIsNotXmlStillStarts)
{
    struct Case {
        const char* what;
        const char* text; // null: no file at all
    } cases[] = {{"missing", nullptr}, {"not XML", "gameId=42 <<"}, {"no keys", "<config/>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        buildconfig::BuildConfig::gameId = 0;
        // A null text leaves the file out, but the package is installed all the same, so the
        // "missing" row reads from a package that lacks the file.
        if (c.text) package.file(app::Config::FILE, c.text);
        package.install();
        testsupport::LogCapture logs;
        start();
        EXPECT_TRUE(logs.hasMessage("game id:0 user id:0"));
        EXPECT_EQ(children(), (std::vector<std::string>{"homeScreen"}));
        EXPECT_FALSE(Builder::playOnly);
    }
}

TEST_F(BuilderStart, AGameIdThatIsNoNumberIsReportedAndOpensTheHomeMenu)
{
    // The built-in id is a real game on purpose: falling back to it after the bad text would show
    // up as an entry in the world's loads.
    buildconfig::BuildConfig::gameId = 1322604;
    writeConfig("http://127.0.0.1:9", "<gameId>game seven</gameId>");
    testsupport::LogCapture logs;
    start();
    EXPECT_TRUE(logs.contains("ERROR: configuration gameId \"game seven\" is not a number"));
    EXPECT_EQ(Builder::gameId, 0);
    EXPECT_TRUE(world->loads.empty());
    EXPECT_EQ(children(), (std::vector<std::string>{"homeScreen"}));
}
