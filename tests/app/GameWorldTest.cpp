// The controller over the game's real World: a game started play-only from the built-in id (answered by the
// package) or opened from the home menu (answered by the service stand-in) loads its record, level, class and
// graph, and plays; a start that finds no reply at all plays the world's "data missing" level.
#include "app/GameWorld.h"

#include "ShellFixture.h"
#include "app/AuthScreen.h"
#include "assets/Image.h"
#include "components/BitmapLabel.h"
#include "components/HBox.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/NodeRegistry.h"
#include "logic/SavedKey.h"
#include "server/RESTClient.h"
#include "support/SyntheticInput.h"
#include "ui/Growl.h"
#include "ui/IconButton.h"
#include "ui/hud/HUDWindow.h"
#include "ui/playgames/GameButton.h"
#include "ui/playgames/PlayGamesPage.h"
#include "ui/playgames/PlayGamesScreen.h"

#include <fstream>
#include <iterator>
#include <map>

using app::Builder;
using platform::runtime::Json;
using JsonValue = platform::runtime::Json::Value;

namespace {

// How often each entity's pulse fired, by entity id.
std::map<int, int>& pulses()
{
    // Created at first use and shared by the nodes and the tests. Reading with an unknown id
    // inserts a 0, so asking for an entity that never fired is valid and gives 0.
    static std::map<int, int> counts;
    return counts;
}

// A trigger that fires on every frame its entity thinks.
class Pulse : public logic::Node {
public:
    // The same string registers the node type and is written into the graph's JSON. If the two
    // differed, the graph could not be matched with this class.
    static inline const std::string TYPE = "test.shell.Pulse";
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Pulse";
        initNode(host, data, 0, 1);
        isTrigger = true;
        set_active(true);
    }
    // Counts per entity and not per node, because the graph belongs to the class and would be
    // shared by all entities of that class.
    void trigger(const logic::EntityPtr& entity, double) override { ++pulses()[entity->get_id()]; }
};

// The five ids are all different, so a mix-up between a game, a user, a class, a level and an
// entity shows as a failed check instead of passing by chance.
constexpr int GAME = 1322604;
constexpr int AUTHOR = 5;
constexpr int CLASS = 901;
constexpr int LEVEL = 71;
constexpr int ENTITY = 3301;

JsonValue classRecord()
{
    return {{"id", CLASS}, {"name", "Beacon"},  {"game_id", GAME},     {"cols", 1},
            {"rows", 1},   {"assets_count", 0}, {"behaviors_count", 1}};
}
// The level's name is how the tests tell this level from the "data missing" one that a failed
// start plays.
JsonValue levelRecord()
{
    return {{"id", LEVEL}, {"name", "Harbour"}, {"ordinal", 0}, {"game_id", GAME}};
}
// entity_class_id ties the entity to the Beacon class, and the first test follows that link back
// from the loaded entity.
JsonValue entityRecord()
{
    return {{"id", ENTITY}, {"entity_class_id", CLASS}, {"grid_pos_x", 2}, {"grid_pos_y", 3}, {"name", "lamp"}};
}
// Width and height count cells of 32 pixels, so the view comes out as 384 by 256. The author can
// be changed, because the test with a real sign-in needs the game to belong to the account that
// the service made.
JsonValue gameRecord(int author = AUTHOR)
{
    return {{"id", GAME},
            {"name", "Harbour Lights"},
            {"user_id", author},
            {"gridSize", 32},
            {"width", 12},
            {"height", 8},
            {"version", 1},
            {"entity_classes", {classRecord()}},
            {"levels", {levelRecord()}}};
}
// The node's type is spliced between two raw strings, so it follows Pulse::TYPE if that changes.
// The id 12 and version 1 are the same numbers that seed() passes to the service along with this
// reply.
JsonValue behaviorReply()
{
    return JsonValue::parse(R"({"data": {"behavior": {"v": "2", "nodes": [{"behaviorType": ")" + Pulse::TYPE +
                            R"(", "x": 10, "y": 10, "outputCount": 1}], "links": []}}, "id": 12, "version": 1})");
}
// For the default author the path is "/assets/users/", that user's asset key, and then
// "/user_5/game_1322604/img_asset_901.png". It has to match what the program asks for, or the
// packaged sprite is not found.
std::string spritePath(int author = AUTHOR)
{
    return "/assets/users/" + model::User::assetKey(author) + "/user_" + std::to_string(author) + "/game_" +
           std::to_string(GAME) + "/img_asset_" + std::to_string(CLASS) + ".png";
}
// A single opaque colour, encoded on the spot. PNG loses nothing, so a test can compare one pixel
// of the loaded sprite with exactly this colour.
std::string spritePng()
{
    auto bitmap = platform::display::BitmapData::create(32, 32, true, 0xFF2E86C1);
    auto png = bitmap->encodePNG(bitmap->rect());
    return std::string(png.begin(), png.end());
}

class GameWorldTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        // Runs first, so that nothing the base sets up can replace the null factory assigned
        // below.
        ShellTest::SetUp();
        // The controller makes the game's own world.
        Builder::worldFactory = nullptr;
        // The registry is shared by the whole program and keeps its types between tests, so the
        // node is registered only if an earlier test has not done it already.
        auto& registry = logic::NodeRegistry::instance();
        if (!registry.has(Pulse::TYPE)) registry.registerType<Pulse>(Pulse::TYPE, "Pulse", "Tests");
        pulses().clear();
    }
    void TearDown() override
    {
        // The world, its client and the level globals are program-wide. They go before the base
        // fixture is taken down, so the next test does not begin with this test's game.
        game::World::releaseInstance();
        game::World::restClient = nullptr;
        game::Level::globals = game::Level::Globals();
        ShellTest::TearDown();
        pulses().clear();
    }

    // The package's reply to controller/action of record `id`, keyed as the program keys it.
    void packagedReply(const std::string& controller, int id, const std::string& action, const JsonValue& body)
    {
        // The key comes from the program's own client and is not spelled out here, so the packaged
        // reply sits where the program will look for it. The configuration has to be loaded before
        // this runs.
        auto client = server::RESTClient::create(controller, id);
        package.reply(client->URL(action), Json::stringify(body));
    }
    // Writes the whole game as packaged replies under the configured host `base`.
    void packageGame(const std::string& base)
    {
        writeConfig(base);
        // Loads the configuration ahead of the start, because the reply keys built below contain
        // the configured host. Moving this after the replies would store them under other keys.
        app::Config::create()->load();
        packagedReply("game", GAME, "fetch", JsonValue{{"game", gameRecord()}});
        packagedReply("behavior", CLASS, "for_entity_class", behaviorReply());
        // The shapes differ: the entities are an array with each record wrapped in its own
        // "entity" object, while the game is a single wrapped record.
        packagedReply("entity", LEVEL, "for_level", JsonValue::array({JsonValue{{"entity", entityRecord()}}}));
        package.image(spritePath(), spritePng());
        package.install();
    }
    void seed(servicetest::ServiceStandIn& service, int author = AUTHOR)
    {
        JsonValue game = gameRecord(author);
        // The packaged reply carries classes and levels inside the game record. The service gets
        // them through its own calls below, so they are removed from the record first.
        game.erase("entity_classes");
        game.erase("levels");
        service.addGame(game);
        service.addEntityClass(GAME, classRecord());
        service.addLevel(GAME, levelRecord());
        service.addEntity(LEVEL, entityRecord());
        service.setBehavior(CLASS, behaviorReply(), 12, 1);
        servicetest::Sprite sprite;
        sprite.png = spritePng();
        sprite.gameId = GAME;
        service.setSprite(CLASS, sprite);
    }

    std::shared_ptr<game::World> gameWorld() const
    {
        // Checks that a world exists before fetching it, so a test may ask at any time and gets
        // null when there is none.
        return game::World::exists() ? game::World::get_instance() : nullptr;
    }
    // Null both without a world and with a world that has no current level, for instance on the
    // home menu.
    game::LevelPtr level() const { return gameWorld() ? gameWorld()->get_currentLevel() : nullptr; }
    bool levelLoaded() const { return level() && level()->get_loaded(); }
    // Steps until the current level has built its entities.
    bool untilLevelLoaded()
    {
        // The level becomes current before its entities are built, so tests that look at entities
        // wait here and not just for the end of the load.
        return servicetest::stepUntil(*app, [this] { return levelLoaded(); });
    }
    // Steps about `ms` of the manual clock.
    void run(int ms)
    {
        // Rounds up to whole frames of 16 ms: run(500) makes 32 steps, which is 512 ms.
        for (int t = 0; t < ms; t += 16) app->step(16);
    }
    bool onController(const platform::display::DisplayObjectPtr& child) const
    {
        // True for a direct child of the controller and false for null, so it also serves to check
        // that something has left the screen.
        return child && child->parent() == builder.get();
    }
    // A left click in the middle of `target`, as the pointer gives it.
    void clickOn(const platform::display::DisplayObject& target)
    {
        // Bounds are taken in stage coordinates, as the pointer's are. The middle is cut to whole
        // pixels, so 26.5 becomes 26. The pointer moves there before it presses and releases, and
        // the last step gives the program a frame to react.
        auto b = target.getBounds(stage.get());
        const int x = int(b.x + b.width / 2), y = int(b.y + b.height / 2);
        stage->handleInput(testsupport::mouseMotion(x, y));
        stage->handleInput(testsupport::mouseButton(true, x, y));
        stage->handleInput(testsupport::mouseButton(false, x, y));
        app->step(20);
    }
    bool menuRowShown() const
    {
        // Each part is checked for null before it is used, because the screen and its row may not
        // exist yet while a test steps and waits.
        auto home = builder->homeScreen;
        return home && home->state == app::HomeScreen::STATE_MENU && home->hBox && home->hBox->visible();
    }
};

// Binary mode keeps PNG bytes unchanged on Windows, where text mode would translate line ends. A
// file that cannot be opened gives an empty string and no error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The icons come from the service and the game from the package. The configured host is the
// service too, so any game, entity or behavior request that slipped past the package would be
// counted at the end.
TEST_F(GameWorldTest, TheBuiltInGamePlaysFromThePackage)
{
    servicetest::ServiceStandIn service;
    serveIcons(service);
    buildconfig::BuildConfig::gameId = GAME;
    packageGame(service.baseURL());
    testsupport::LogCapture logs;
    start();

    auto world = gameWorld();
    ASSERT_TRUE(world);
    // The controller knows its world by a general type. The cast shows that, without a factory, it
    // made the adapter, and the next check shows that the adapter wraps the program's one game
    // world.
    auto* adapter = dynamic_cast<app::GameWorld*>(builder->world.get());
    ASSERT_NE(adapter, nullptr) << "the controller holds the game's world";
    EXPECT_EQ(adapter->gameWorld(), world);
    EXPECT_TRUE(Builder::playOnly);
    EXPECT_TRUE(Builder::bundled);
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE) << "the packaged load ends inside the start";
    EXPECT_TRUE(Builder::startupComplete);
    EXPECT_EQ(world->name(), "Harbour Lights");
    EXPECT_EQ(world->get_viewWidth(), 12 * 32);
    EXPECT_EQ(world->get_viewHeight(), 8 * 32);
    EXPECT_EQ(world->authorId, AUTHOR);
    EXPECT_EQ(world->user, builder->user) << "the world has the controller's user";
    EXPECT_TRUE(onController(world));
    EXPECT_FALSE(onController(world->loadingWindow)) << "the loading window went with the load";
    ASSERT_TRUE(level());
    EXPECT_EQ(level()->name(), "Harbour");
    auto beacon = world->classById(CLASS);
    ASSERT_TRUE(beacon);
    EXPECT_EQ(beacon->get_name(), "Beacon");
    // Asserted, not just expected, because front() on an empty list would be undefined.
    ASSERT_EQ(beacon->triggers.size(), 1u) << "the class's graph is read with the registered node types";
    EXPECT_EQ(beacon->triggers.front()->behaviorType.value_or(""), Pulse::TYPE);
    EXPECT_TRUE(logs.hasMessage(" =============================== PLAY MODE ================================="));
    EXPECT_FALSE(logs.hasMessage(" =============================== BUILD MODE ================================="));

    // The start ends with the level current, but its entities may still be on their way. The world
    // stays paused until they are in, so the pause is checked after this wait.
    ASSERT_TRUE(untilLevelLoaded());
    EXPECT_FALSE(world->paused) << "the level's entities are in: the game runs";
    ASSERT_EQ(level()->entities.size(), 1u);
    auto lamp = level()->entities.begin()->second;
    EXPECT_EQ(lamp->get_id(), ENTITY);
    EXPECT_EQ(lamp->get_entityClass(), beacon.get());
    EXPECT_EQ(beacon->get_image()->bitmapData()->getPixel32(5, 5), 0xFF2E86C1u) << "the packaged sprite";
    // About 32 frames are run and more than 5 pulses are asked for, which leaves room for frames
    // in which the entity does not think.
    run(500);
    EXPECT_GT(pulses()[ENTITY], 5) << "the level runs its entity's graph every frame";
    EXPECT_EQ(service.requestsFor("/game/*").size(), 0u) << "the package answered the game";
    EXPECT_EQ(service.requestsFor("/entity/*").size(), 0u);
    EXPECT_EQ(service.requestsFor("/behavior/*").size(), 0u);
}

TEST_F(GameWorldTest, AnExportedStartAsksTheNetworkForNothing)
{
    // Everything an exported start needs is in its package: the game, the toolbar's two icons and the kit's
    // font; the configured host (the stand-in) counts every try that reaches it anyway.
    servicetest::ServiceStandIn service;
    buildconfig::BuildConfig::gameId = GAME;
    package.image(Builder::ICON_GEAR, iconPng(false));
    package.image(Builder::ICON_HOME, iconPng(true));
    // The font files are read from the program's own tree and stored under the paths that the
    // label computes, so the label finds them in the package.
    const std::string fontDir = QUARVEL_KIT_FONT_DIR;
    package.fontDefinition(components::BitmapLabel::fontPath("din_ui", "xml"), readFile(fontDir + "/din_ui.xml"));
    package.image(components::BitmapLabel::fontPath("din_ui", "png"), readFile(fontDir + "/din_ui.png"));
    // Comes after the icons and the font, because it ends by installing the package with
    // everything added so far.
    packageGame(service.baseURL());
    testsupport::LogCapture logs;
    start();

    // The level and the icons must be in before the requests are counted, or a late request would
    // be missed. The extra half second covers anything that starts once the game is running.
    ASSERT_TRUE(untilLevelLoaded());
    ASSERT_TRUE(iconsLoaded());
    run(500);
    EXPECT_EQ(level()->name(), "Harbour");
    EXPECT_TRUE(builder->loader->hasBitmapData("gear")) << "the packaged icon";
    EXPECT_TRUE(builder->loader->hasBitmapData("home"));
    // Collects the method and path of each request for the failure message, so a failure says what
    // was asked for and not just how often.
    std::string tried;
    for (const auto& request : service.requests()) tried += " " + request.method + " " + request.path;
    EXPECT_EQ(service.requests().size(), 0u) << "tried:" << tried;
    EXPECT_EQ(logs.count("failed to load asset:"), 0u);
}

// Nothing but the configuration is packaged, so the game's records come from the service and the
// loading window can be seen in between. The test then follows the world's pause as Escape
// switches between editor and play.
TEST_F(GameWorldTest, AGameFromTheHomeMenuOpensInTheEditorAndPlaysOnEscape)
{
    servicetest::ServiceStandIn service;
    serveIcons(service);
    seed(service);
    buildconfig::BuildConfig::gameId = 0;
    writeConfig(service.baseURL());
    start();
    ASSERT_TRUE(builder->homeScreen);
    ASSERT_TRUE(gameWorld()) << "the world exists from the start, empty";
    EXPECT_FALSE(level());
    menu(app::HomeScreen::PLAY);
    ASSERT_TRUE(builder->playScreen);
    choose(GAME);
    EXPECT_TRUE(onController(gameWorld()->loadingWindow)) << "shown while the game is fetched";

    // startupComplete turns true when the first load has ended, which makes it a usable signal
    // here. It does not serve for later loads, since it is already true by then.
    ASSERT_TRUE(servicetest::stepUntil(*app, [] { return Builder::startupComplete; }));
    auto world = gameWorld();
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE) << "a game chosen from the menu opens in the editor";
    EXPECT_FALSE(Builder::playOnly);
    EXPECT_FALSE(builder->playScreen) << "the browser left with the load";
    EXPECT_FALSE(onController(world->loadingWindow));
    EXPECT_TRUE(onController(world));
    EXPECT_TRUE(onController(Builder::grid));
    EXPECT_TRUE(world->paused);
    EXPECT_EQ(service.requestsFor("/game/fetch/" + std::to_string(GAME)).size(), 1u);
    EXPECT_EQ(service.requestsFor("/behavior/for_entity_class/" + std::to_string(CLASS)).size(), 1u);
    ASSERT_TRUE(untilLevelLoaded());
    EXPECT_EQ(level()->name(), "Harbour");
    ASSERT_EQ(level()->entities.size(), 1u);
    // Time passes while the world is paused, so a count of 0 shows that the editor holds the graph
    // back and not that there was no time to fire.
    run(300);
    EXPECT_EQ(pulses()[ENTITY], 0) << "nothing runs in the editor";

    key(27); // Escape: play
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
    EXPECT_FALSE(world->paused);
    EXPECT_FALSE(Builder::grid->visible());
    run(500);
    EXPECT_GT(pulses()[ENTITY], 5);

    key(27); // and back into the editor: the level starts over, the graph stops
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE);
    EXPECT_TRUE(world->paused);
    // The count keeps the pulses of the play phase, so the check compares against this snapshot
    // instead of 0.
    const int fired = pulses()[ENTITY];
    run(300);
    EXPECT_EQ(pulses()[ENTITY], fired);
}

TEST_F(GameWorldTest, WithNoReplyAtAllTheDataMissingLevelPlays)
{
    // Neither the package nor a service answers: the fetch fails and the start still ends playing.
    buildconfig::BuildConfig::gameId = GAME;
    writeConfig("");
    testsupport::LogCapture logs;
    start();
    auto world = gameWorld();
    ASSERT_TRUE(world);
    // The fetch has to fail first and the fallback level has to take over, so the test steps until
    // the start has ended.
    ASSERT_TRUE(servicetest::stepUntil(*app, [] { return Builder::startupComplete; }));
    EXPECT_TRUE(logs.hasMessage("Error: FAILED TO LOAD GAME DATA"));
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
    ASSERT_TRUE(level());
    EXPECT_EQ(level()->name(), "data missing");
    EXPECT_TRUE(world->empty);
    EXPECT_FALSE(onController(world->loadingWindow)) << "no start is left under the loading window";
    EXPECT_TRUE(onController(world));
    EXPECT_EQ(world->get_viewWidth(), 12 * 32) << "a game without a view gets 12 cells";
    // Runs on for a while to show that nothing arriving late takes the game out of play mode
    // again.
    run(200);
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
}

TEST_F(GameWorldTest, TheLevelViewFollowsTheWorldsCurrentLevel)
{
    servicetest::ServiceStandIn service;
    seed(service);
    buildconfig::BuildConfig::gameId = 0;
    writeConfig(service.baseURL());
    start();
    // Works through the controller's general world type, the same view the controller has, while
    // the checks read the game's own objects next to it.
    auto* adapter = builder->world.get();
    EXPECT_EQ(adapter->get_builderLevel(), nullptr) << "no level before the first game";
    // Calls the controller directly, because the menu and the browser have no part in what is
    // tested here.
    builder->loadGame(GAME);
    ASSERT_TRUE(servicetest::stepUntil(*app, [] { return Builder::startupComplete; }));
    ASSERT_TRUE(untilLevelLoaded());
    auto* view = adapter->get_builderLevel();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->get_uiLayer(), level()->uiLayer);

    // The debug key (through the controller) reaches the level's own flag.
    platform::events::Event debug(ui::KeyHandler::DEBUG_MODE);
    // The same event switches the flag on and then off again, so it is a toggle and carries no
    // value of its own.
    builder->debugMode(debug);
    EXPECT_TRUE(level()->get_debug());
    builder->debugMode(debug);
    EXPECT_FALSE(level()->get_debug());

    // The banner's text reaches the world's notice banner.
    adapter->set_growlMsg("saving is locked");
    EXPECT_EQ(gameWorld()->growl->get_msg(), "saving is locked");

    // Home: the game is unloaded and no level is left to reset.
    platform::events::Event click("click");
    builder->goHome(click);
    // Asks the adapter again instead of using `view`, because the level behind that pointer
    // belongs to the game that was just unloaded.
    EXPECT_EQ(adapter->get_builderLevel(), nullptr);
    EXPECT_TRUE(builder->homeScreen);
    EXPECT_FALSE(onController(gameWorld()));
}

TEST_F(GameWorldTest, TheHomeMenuRoadSignInMyGamesEditorHomePlayGamesAndNewGame)
{
    servicetest::ServiceStandIn service;
    serveIcons(service);
    auto account = service.addUser("ida", "ida@example.org", "harbour");
    // The game is seeded with the new account as its author. That puts it on the My Games page and
    // makes the load ask for the author's teams.
    seed(service, account.id);
    buildconfig::BuildConfig::gameId = 0;
    // The browser's thumbnail of a game without a screenshot, from the program's own tree.
    package.file(ui::playgames::PlayGamesPage::PLACEHOLDER,
                 readFile(std::string(QUARVEL_KIT_FONT_DIR) + "/../../../../ui/playgames/assets/images/plug.png"));
    writeConfig(service.baseURL());
    start();
    ASSERT_TRUE(iconsLoaded());

    // Nobody is signed in: the sign-in screen, then the menu row.
    ASSERT_TRUE(builder->homeScreen);
    // The sign-in screen may not exist at first, so the pointer is tested before its visibility.
    ASSERT_TRUE(servicetest::stepUntil(
        *app, [this] { return builder->homeScreen->authScreen && builder->homeScreen->authScreen->visible(); }));
    auto auth = builder->homeScreen->authScreen;
    auth->loginEmail->set_text("ida@example.org");
    auth->loginPass->set_text("harbour");
    clickOn(*auth->loginSubmit);
    ASSERT_TRUE(servicetest::stepUntil(*app, [this] { return menuRowShown(); }));
    EXPECT_EQ(model::User::id, account.id);
    // One long step takes the clock past the row's fade, so the buttons are ready before the next
    // click.
    app->step(2100); // the row's fade

    // My Games lists the user's own game; the chosen one opens in the editor, with the author's teams asked.
    clickOn(*builder->homeScreen->myBtn);
    ASSERT_TRUE(builder->playScreen);
    EXPECT_TRUE(builder->playScreen->mine);
    choose(GAME);
    ASSERT_TRUE(servicetest::stepUntil(*app, [] { return Builder::startupComplete; }));
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE);
    EXPECT_EQ(gameWorld()->authorId, account.id);
    EXPECT_EQ(service.requestsFor("/dev_teams/mine").size(), 1u) << "the author's teams";
    EXPECT_FALSE(builder->homeScreen);
    EXPECT_FALSE(builder->playScreen);
    ASSERT_TRUE(untilLevelLoaded());
    EXPECT_EQ(level()->name(), "Harbour");
    // Kept until the second load, to show that going home and opening a game again uses the same
    // key handler.
    auto dispatcher = builder->keyhandler;
    ASSERT_TRUE(dispatcher);

    // The house goes home: the game is unloaded and the signed-in user gets the row at once.
    ASSERT_TRUE(builder->homeButton->visible());
    clickOn(*builder->homeButton);
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
    EXPECT_FALSE(level());
    EXPECT_FALSE(onController(gameWorld()));
    ASSERT_TRUE(servicetest::stepUntil(*app, [this] { return menuRowShown(); }));
    EXPECT_FALSE(builder->homeScreen->authScreen && builder->homeScreen->authScreen->visible());
    app->step(2100);

    // Play Games: a click on the game's thumbnail, once its page shows it, opens the same game in the editor
    // again, through the same dispatcher.
    clickOn(*builder->homeScreen->playBtn);
    ASSERT_TRUE(builder->playScreen);
    EXPECT_FALSE(builder->playScreen->mine);
    // Holds its own reference to the browser, since the controller drops its pointer once the game
    // has loaded.
    auto browser = builder->playScreen;
    ui::playgames::GameButtonPtr thumbnail;
    // The search is repeated after each step, because pages and pictures arrive over time. A
    // button whose bounds have no width has nothing to show yet and no middle to click on, so it
    // is passed over.
    ASSERT_TRUE(servicetest::stepUntil(*app, [&] {
        for (const auto& page : browser->pages)
            for (const auto& button : page->buttons)
                if (button->gameId == GAME && button->getBounds(stage.get()).width > 0) thumbnail = button;
        return thumbnail != nullptr;
    }));
    clickOn(*thumbnail);
    // startupComplete has been true since the first load and cannot signal this one. The world
    // back on the controller and the browser gone mark the end instead.
    ASSERT_TRUE(servicetest::stepUntil(*app, [this] { return onController(gameWorld()) && !builder->playScreen; }));
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE);
    EXPECT_EQ(builder->keyhandler, dispatcher);
    // The service's counts run through the whole test: one fetch from My Games and one from Play
    // Games make 2, and the teams request follows the same sum.
    EXPECT_EQ(service.requestsFor("/game/fetch/" + std::to_string(GAME)).size(), 2u);
    EXPECT_EQ(service.requestsFor("/dev_teams/mine").size(), 2u);
    ASSERT_TRUE(untilLevelLoaded());
    EXPECT_EQ(level()->entities.size(), 1u);

    // New Game: the service makes one, and it opens in the editor.
    clickOn(*builder->homeButton);
    ASSERT_TRUE(servicetest::stepUntil(*app, [this] { return menuRowShown(); }));
    app->step(2100);
    clickOn(*builder->homeScreen->newBtn);
    // Waits for the home menu to leave as well as for the world to return, since New Game starts
    // from the menu and not from the browser.
    ASSERT_TRUE(servicetest::stepUntil(*app, [this] { return onController(gameWorld()) && !builder->homeScreen; }));
    ASSERT_EQ(service.requestsFor("/game/new").size(), 1u);
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE);
    std::vector<std::string> fetched;
    // rfind with position 0 tests whether the path starts with the prefix. The paths are kept in
    // the order of the requests, so the last one belongs to the new game.
    for (const auto& request : service.requests())
        if (request.path.rfind("/game/fetch/", 0) == 0) fetched.push_back(request.path);
    // Two fetches of the seeded game and one of the new one. The assertion also guards the call to
    // back(), which needs a list that is not empty.
    ASSERT_EQ(fetched.size(), 3u);
    EXPECT_NE(fetched.back(), "/game/fetch/" + std::to_string(GAME)) << "the new game is the one fetched";
}
