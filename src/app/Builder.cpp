/*
 * Takes the program from its arrival on the stage, through the menus and game loads, to the
 * switching between play and editing. Arrival runs loadConfig, the configuration's completion runs
 * init, and init builds the world and the grid, then either loads a game at once or shows the home
 * menu. A game load passes through the world's completion, the rights and, for the author, the
 * teams, and ends in teamsLoadedCallback, which leaves the menus and makes the first switch.
 * toggleMode flips: `mode` names the state being left, so code that wants to start in play sets
 * BUILD_MODE beforehand. `live` must be set before that flip, because it decides how much is reset
 * and hidden.
 */
#include "app/Builder.h"

#include "app/Config.h"
#include "app/GameWorld.h"
#include "app/Grid.h"
#include "app/HomeScreen.h"
#include "app/IBuilderWorld.h"
#include "app/NodeTypes.h"
#include "assets/AssetLoader.h"
#include "assets/BitmapFontSource.h"
#include "buildconfig/BuildConfig.h"
#include "components/Style.h"
#include "core/Perms.h"
#include "logic/LiveMode.h"
#include "logic/Node.h"
#include "model/Metrics.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Graphics.h"
#include "platform/display/Multitouch.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Matrix.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/NumberParse.h"
#include "platform/runtime/RuntimeContext.h"
#include "server/IMultiplayerController.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "ui/BehaviorWindow.h"
#include "ui/KeyHandler.h"
#include "ui/ToolTip.h"
#include "ui/Toolbar.h"
#include "ui/Tutorial.h"
#include "ui/playgames/PlayGamesScreen.h"
#include "util/UI.h"

#include <cmath>
#include <map>

namespace app {

using platform::display::DisplayObjectPtr;
using platform::display::Sprite;
using platform::display::StageQuality;
using platform::events::Event;
using platform::runtime::Json;

namespace {

// Compares the exact lower-case names. CLIENT_PLATFORM can be changed at run time, so the answer
// is worked out on each call.
bool isBrowserPlatform()
{
    return Builder::CLIENT_PLATFORM == "web" || Builder::CLIENT_PLATFORM == "html5";
}

// The density of a display that reports `dpi` dots per inch: 2 from 200 on, and for a value that is no number.
double densityFor(double dpi)
{
    // The NaN test has to be explicit, since NaN >= 200 is false and would give 1. There are no
    // steps in between: 96 and 199 give 1.0, 200 and 400 give 2.0.
    return std::isnan(dpi) || dpi >= 200 ? 2.0 : 1.0;
}

// The parent test lets toggleMenu call this for objects that are null, never shown or already
// taken off, without keeping track of which are on screen.
void removeIfChild(Sprite& parent, const DisplayObjectPtr& child)
{
    if (child && child->parent() == &parent) parent.removeChild(child);
}

// Skips null, so optional parts of the world can be passed straight in. The order of the calls
// decides the stacking.
void addOnTop(Sprite& parent, const DisplayObjectPtr& child)
{
    if (child) parent.addChild(child);
}

// Text for the log only: "null" without an object, "[object DisplayObject]" for one without a
// name, otherwise the name in the brackets.
std::string displayText(const DisplayObjectPtr& object)
{
    return object ? "[object " + (object->name().empty() ? std::string("DisplayObject") : object->name()) + "]"
                  : std::string("null");
}

} // namespace

// Construction takes two steps so that a shared_ptr already owns the object when construct runs;
// inside the constructor, shared_from_this would not work yet.
std::shared_ptr<Builder> Builder::create()
{
    auto builder = std::make_shared<Builder>();
    builder->construct();
    return builder;
}

void Builder::construct()
{
    // The controller and its grid belong to one run: a run that ends takes them off the statics.
    static const bool hooked = [] {
        // The static local registers this hook once per process, however many controllers are
        // made. It captures nothing and works on the statics alone, so it also serves later
        // controllers.
        platform::runtime::RuntimeContext::addResetHook([] {
            // Once this is null, the destructor of the outgoing controller returns early, so the
            // grid has to be dropped here as well.
            instance = nullptr;
            grid.reset();
        });
        return true;
    }();
    (void)hooked;
    // Until these four pointers are set, the inline wrappers in the header do nothing. They are
    // static, so one construction installs them for the whole class.
    _drawBg = &Builder::paintBackground;
    _resize = &Builder::layOut;
    _toggleModeLive = &Builder::switchLive;
    _showReturnWindow = &Builder::showWorldReturnWindow;
    // Both buttons exist from here on, still empty, because layOut uses them without a null test
    // long before their icons are loaded.
    homeButton = Sprite::create();
    editButton = Sprite::create();
    playScreen = nullptr;
    homeScreen = nullptr;
    QLOG("\n\n");
    QLOG("===================");
    QLOG("Quarvel app startup");
    QLOG("===================");
    QLOG("CLIENT_PLATFORM:", CLIENT_PLATFORM);
    _background = Sprite::create();
    components::Style::setStyle("nord-dark");
    addChild(_background);
    // With no other start mode chosen, the first toggleMode after a load leaves PLAY_MODE and so
    // opens the editor.
    mode = PLAY_MODE;
    addEventListener(Event::ADDED_TO_STAGE, this, &Builder::loadConfig);
    instance = this;
    platform::display::Multitouch::setInputMode(platform::display::MultitouchInputMode::TOUCH_POINT);
}

// ---------------------------------------------------------------------------------------------------------
// Arrival on the stage: frame rate, density, the first layout, then the configuration, whose "complete" runs
// init before load returns.

void Builder::loadConfig(Event& /*event*/)
{
    auto* app = platform::app::Application::current();
    QLOG("added to stage, winscale:", app ? app->windowScale() : 1.0);
    // FIXME: the colour picker's shared gradient images are drawn here once the drawing window's picker exists.
    auto* s = stage();
    if (s) s->setFrameRate(RENDER_FPS);
    // Without an application object, 96 dpi is assumed, which gives a density of 1.
    const double dpi = app ? app->screenDPI() : 96.0;
    screenDensity = densityFor(dpi);
    if (screenDensity > 1) {
        // The fixed 2 matches the only density above 1 that densityFor returns. Children can then
        // be placed in design pixels, and layOut divides the stage size to match.
        setScaleX(2);
        setScaleY(2);
    }
    QLOG("dpi:", dpi, " screenDensity:", screenDensity, " scale:", scaleX());
    QLOG("load config and set up resize handler");
    // Sets WIDTH and HEIGHT before the configuration is read. There is no world or loader yet, so
    // the world part is skipped and no background is painted.
    layOut();
    if (s) s->addEventListener(Event::RESIZE, this, &Builder::onResize);
    // Start-up must happen once: being taken off the stage and added again must not load a second
    // configuration.
    removeEventListener(Event::ADDED_TO_STAGE, this, &Builder::loadConfig);
    config = Config::create();
    // Has to be registered before load, because completion is dispatched while load is still
    // running; a later listener would miss it and init would never run.
    config->addEventListener(Event::COMPLETE, this, &Builder::init, false, 0);
    config->load();
}

void Builder::init(Event& /*event*/)
{
    if (config) config->removeEventListener(Event::COMPLETE, this, &Builder::init);
    // The bitmap-font labels take their files from the configured asset host (or the package) from here on.
    assets::BitmapFontSource::install();
    model::Metrics::trackEvent("loading", "init");
    loader = assets::AssetLoader::create();
    loader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, this, &Builder::addGlobalButtons);
    if (auto* s = stage()) {
        s->setStageFocusRect(false);
        s->setScaleMode(platform::display::StageScaleMode::NO_SCALE);
    }

    // The start parameters: none on the desktop but what the configuration's "mode" puts in.
    std::map<std::string, std::string> parameters;
    if (auto configured = Config::getKey(Config::MODE)) {
        parameters["mode"] = *configured;
        QLOG("mode override in config file.");
    }
    const auto modeParam = parameters.find("mode");
    const std::string modeText = modeParam == parameters.end() ? std::string("null") : modeParam->second;
    // Both values ask for play, yet BUILD_MODE is set, because the first toggleMode leaves the
    // mode it finds. With no "mode" configured the text is "null", PLAY_MODE stays and the editor
    // opens.
    if (modeText == "play" || modeText == "embed") mode = BUILD_MODE;
    if (modeText == "embed") embedded = true;
    QLOG("mode param:", modeText, " mode:", mode);

    user = std::make_shared<model::User>();
    auto token = parameters.find("auth_token");
    if (token != parameters.end()) user->authToken = token->second;
    auto uid = parameters.find("uid");
    model::User::id = uid == parameters.end() ? 0 : platform::runtime::NumberParse::parseIntOr(uid->second, 0);

    gameId = buildconfig::BuildConfig::gameId;
    QLOG("game id in build config:", gameId);
    if (auto configured = Config::getKey(Config::GAME_ID)) {
        auto parsed = platform::runtime::NumberParse::parseInt(*configured);
        if (!parsed) QLOG("ERROR: configuration gameId \"", *configured, "\" is not a number; no game opens");
        // The configured id replaces the built-in one even when it cannot be parsed: the result is
        // then 0, and the home menu is shown below.
        gameId = parsed.value_or(0);
        QLOG("game id override in config");
    }
    QLOG("game id:", gameId, " user id:", model::User::id);

    // An exported start plays its own package: decided before the first label, icon or world asks for a file,
    // so that none of them tries a host.
    if (gameId > 0 && !isBrowserPlatform()) bundled = true;
    // Only queues the two icons. Nothing is fetched until load at the end of init, and
    // addGlobalButtons later asks for them by these short names.
    loader->enqueue(ICON_GEAR, std::string("gear"));
    loader->enqueue(ICON_HOME, std::string("home"));

    // Every node type a game's graphs may name is known before the first game loads.
    registerNodeTypes();
    // A factory, when set, takes precedence over GameWorld. Either may yield null, which is why
    // the later uses of the world are guarded.
    world = worldFactory ? worldFactory() : GameWorld::create();
    if (!world) QLOG("ERROR: no game container to open games in; only the menus work");
    grid = Grid::create(world, GRID_SIZE);
    if (world) world->set_user(user);

    // A positive id skips the menus. Outside a browser it also makes the client play-only, and
    // BUILD_MODE makes the first switch end in play.
    if (gameId > 0) {
        if (!isBrowserPlatform()) {
            playOnly = true;
            mode = BUILD_MODE;
        }
        loadGame(gameId);
    } else {
        toggleMenu(true);
    }
    // Started last so that playOnly is settled: addGlobalButtons reads it to decide whether the
    // buttons get icons and click handlers.
    loader->load();
}

// ---------------------------------------------------------------------------------------------------------
// The one chain that ends every game load: the world's "complete", the rights, the author's teams, then the
// menus left and the first switch.

void Builder::loadGame(int id)
{
    if (!world) {
        QLOG("ERROR: cannot load game ", id, ": there is no game container");
        return;
    }
    // The loading window stays up through the whole chain and is taken down in
    // teamsLoadedCallback.
    addOnTop(*this, world->get_loadingWindow());
    gameId = id;
    // Added for each load and removed again in onGameLoaded, so that one completion runs the chain
    // once. It is in place before the load begins.
    world->get_sprite()->addEventListener(Event::COMPLETE, this, &Builder::onGameLoaded);
    world->loadById(gameId);
}

void Builder::onGameLoaded(Event& /*event*/)
{
    if (world) world->get_sprite()->removeEventListener(Event::COMPLETE, this, &Builder::onGameLoaded);
    QLOG("** Game Loaded **");
    // The rights may arrive after the controller is gone. The weak pointer does not keep it alive;
    // lock then gives null and the chain simply ends.
    std::weak_ptr<Builder> self = std::static_pointer_cast<Builder>(shared_from_this());
    core::Perms::init([self] {
        if (auto builder = self.lock()) builder->permissionLoadCallback();
    });
}

void Builder::permissionLoadCallback()
{
    QLOG("** Perms Loaded **");
    // Teams are loaded only when the current user is the game's author. Anyone else, or a missing
    // world, goes straight on to the last step.
    if (world && world->get_authorId() == model::User::id) {
        std::weak_ptr<Builder> self = std::static_pointer_cast<Builder>(shared_from_this());
        model::User::loadTeams([self] {
            if (auto builder = self.lock()) builder->teamsLoadedCallback();
        });
    } else {
        teamsLoadedCallback();
    }
}

void Builder::teamsLoadedCallback()
{
    auto* s = stage();
    // Made on the first load and kept for later ones. It has to exist before toggleMenu below,
    // which may attach the command listeners to it.
    if (!keyhandler && s) keyhandler = ui::KeyHandler::create(*s);
    if (world) removeIfChild(*this, world->get_loadingWindow());
    if (s) s->setQuality(StageQuality::LOW);
    toggleMenu(false);
    // The tutorial is for an empty game that can be edited, so a play-only client never gets it.
    if (world && world->get_empty() && !playOnly && grid) grid->showTutorial();
    // A second layout is needed because toggleMenu may just have given the world its first view
    // size; with a width of 0, layOut skips aligning the world.
    layOut();
    // These entry points exist only where a hosting page has a bridge. They hold the controller
    // weakly, so a call from the page after its end does nothing.
    if (platform::net::ExternalInterface::available()) {
        using Args = std::vector<platform::net::ExternalInterface::Value>;
        std::weak_ptr<Builder> self = std::static_pointer_cast<Builder>(shared_from_this());
        platform::net::ExternalInterface::addCallback("openEditor", [self](const Args&) {
            if (auto builder = self.lock()) builder->toggleMode();
            return platform::net::ExternalInterface::Value();
        });
        platform::net::ExternalInterface::addCallback("takeScreenshot", [self](const Args&) {
            if (auto builder = self.lock()) builder->takeScreenshot();
            return platform::net::ExternalInterface::Value();
        });
        platform::net::ExternalInterface::addCallback("handlePaste", [self](const Args& args) {
            auto builder = self.lock();
            // Only the first argument is used; a call without arguments passes on the text "null".
            if (builder) builder->handlePaste(args.empty() ? std::string("null") : Json::toText(args.front()));
            return platform::net::ExternalInterface::Value();
        });
    }
}

// ---------------------------------------------------------------------------------------------------------
// The home menu's entries: the game browser, a new game, home.

void Builder::setupGameScreen(bool mine)
{
    cleanupMenu();
    playScreen = ui::playgames::PlayGamesScreen::create(mine);
    playScreen->addEventListener(ui::playgames::LoadGameEvent::LOAD_GAME, this, &Builder::gameSelected);
    addChild(playScreen);
    // Added after the browser so that the button lies above it and the user can get back home.
    addChild(homeButton);
    playScreen->setup();
}

void Builder::showMyGames(Event& /*event*/)
{
    setupGameScreen(true);
}

void Builder::showPlayScreen(Event& /*event*/)
{
    setupGameScreen(false);
}

// The browser stays up while the game loads; toggleMenu removes it once the chain reaches its last
// step.
void Builder::gameSelected(ui::playgames::LoadGameEvent& event)
{
    QLOG("load game (builder)");
    loadGame(event.gameId);
}

void Builder::newGame(Event& /*event*/)
{
    // One creation at a time: the result handlers belong to the request that runs.
    if (newGameClient) {
        QLOG("new game request still running, ignoring another one");
        return;
    }
    newGameClient = server::RESTClient::create("game");
    newGameClient->addEventListener(server::RESTClientEvent::FAILURE, this, &Builder::newGameFailed);
    newGameClient->addEventListener(server::RESTClientEvent::SUCCESS, this, &Builder::newGameCreated);
    Json::Value parameters = Json::Value::object();
    parameters["quarvel_version"] = QUARVEL_VERSION;
    parameters["client_version"] = CLIENT_VERSION;
    parameters["client_platform"] = CLIENT_PLATFORM;
    // Keep the client for the call: a packaged reply answers inside invoke, and its handler drops the field.
    auto client = newGameClient;
    client->invoke("new", parameters);
}

void Builder::newGameCreated(server::RESTClientEvent& event)
{
    auto* client = dynamic_cast<server::RESTClient*>(event.target());
    // The reply is the new game's id itself. A null reply counts as 0 and takes the error branch,
    // as any id below 1 does.
    const int id = event.response.is_null() ? 0 : Json::toInt(event.response);
    // Done before loadGame, so that the request field is free again by the time the new game
    // starts loading.
    cleanClient(client);
    if (id > 0) {
        QLOG("New game created:", id);
        loadGame(id);
    } else {
        QLOG("Error creating game");
    }
}

void Builder::newGameFailed(server::RESTClientEvent& event)
{
    QLOG("Unable to create new game.");
    cleanClient(dynamic_cast<server::RESTClient*>(event.target()));
}

void Builder::cleanClient(server::RESTClient* client)
{
    // An event whose target is not a REST client falls back to the running request. With neither,
    // there is nothing to drop.
    if (!client) client = newGameClient.get();
    if (!client) return;
    // Hold it while it is taken apart: the field may be its last owner.
    auto keep = std::static_pointer_cast<server::RESTClient>(client->shared_from_this());
    client->cleanup();
    client->removeEventListener(server::RESTClientEvent::FAILURE, this, &Builder::newGameFailed);
    client->removeEventListener(server::RESTClientEvent::SUCCESS, this, &Builder::newGameCreated);
    // Clears the field only if it holds this very client, so a late answer from another one cannot
    // drop the running request.
    if (newGameClient.get() == client) newGameClient = nullptr;
}

// Undoes what toggleMenu set up for the home menu. It may be called when no menu exists and then
// does nothing.
void Builder::cleanupMenu()
{
    if (!homeScreen) return;
    removeIfChild(*this, homeScreen);
    homeScreen->removeEventListener(HomeScreen::MAKE, this, &Builder::newGame);
    homeScreen->removeEventListener(HomeScreen::PLAY, this, &Builder::showPlayScreen);
    homeScreen->removeEventListener(HomeScreen::MINE, this, &Builder::showMyGames);
    homeScreen = nullptr;
}

void Builder::goHome(Event& /*event*/)
{
    // Resets the flip: the next game opened from the menu starts in the editor, whichever mode was
    // left.
    mode = PLAY_MODE;
    toggleMenu(true);
}

// ---------------------------------------------------------------------------------------------------------
// Density, scaling and resize.

void Builder::onResize(Event& /*event*/)
{
    layOut();
}

void Builder::layOut()
{
    auto* s = stage();
    auto* app = platform::app::Application::current();
    QLOG("========= RESIZE =========");
    const int stageW = s ? s->stageWidth() : 0;
    const int stageH = s ? s->stageHeight() : 0;
    QLOG("window dims:  ", app ? app->windowWidth() : stageW, ",", app ? app->windowHeight() : stageH);
    QLOG("window scale: ", app ? app->windowScale() : 1.0);
    QLOG("stage dims:   ", stageW, ",", stageH);
    QLOG("stage scale:  ", s ? s->scaleX() : 1.0, ",", s ? s->scaleY() : 1.0, " / ",
         s ? s->contentsScaleFactor() : 1.0);
    QLOG("fullscreen:   ", s ? s->allowsFullScreen() : false);
    WIDTH = stageW;
    HEIGHT = stageH;
    QLOG("resizeHandler:", WIDTH, ",", HEIGHT);
    // Turns stage pixels into design pixels: a 1920 by 1080 stage at density 2 gives 960 by 540.
    // At density 1 the stage size is used as it is.
    if (screenDensity > 1) {
        WIDTH = platform::runtime::NumberFormat::toInt(WIDTH / screenDensity);
        HEIGHT = platform::runtime::NumberFormat::toInt(HEIGHT / screenDensity);
        QLOG("scale screen dimensions for pixel density:", WIDTH, "/", HEIGHT);
    }
    // A view width of 0 means that no game has set its size yet. There is nothing to align then,
    // and scaleForMobileScreen divides by this width.
    if (world && world->get_viewWidth() > 0) {
        QLOG("width: ", WIDTH, "-", world->get_viewWidth());
        QLOG("height:", HEIGHT, "-", world->get_viewHeight());
        scaleForMobileScreen();
        world->align();
        auto sprite = world->get_sprite();
        QLOG("[resize] w.x=", sprite->x(), " w.y=", sprite->y(), " W:", WIDTH, " H:", HEIGHT,
             " vw:", world->get_viewWidth(), " vh:", world->get_viewHeight());
    } else {
        QLOG("skip screen setup! world:", world ? displayText(world->get_sprite()) : std::string("null"),
             " viewWidth:", world ? std::to_string(world->get_viewWidth()) : std::string("null"));
    }
    // Must follow the world's align, because the pattern is anchored to the world sprite's
    // position.
    paintBackground();
    if (Grid::toolbar) {
        Grid::toolbar->updateLayout();
        if (Grid::instance) Grid::instance->buildGrid();
    }
    if (homeScreen) homeScreen->updateLayout();
    ui::Tutorial::get_instance()->updateLayout();
    // Bottom left corner. At density 1 with HEIGHT 640 and a button 32 high, y is 640 - 32 - 10 =
    // 598. An empty button has no height, so addGlobalButtons lays out again once the icons are
    // in.
    editButton->setX(10 * screenDensity);
    editButton->setY(HEIGHT - editButton->height() - 10 * screenDensity);
    // Both buttons share one spot; toggleMode shows one and hides the other.
    homeButton->setX(editButton->x());
    homeButton->setY(editButton->y());
    // The message is shown only while editing without the right to save, and only on a screen
    // wider than 685 design pixels. Because this reads `mode`, toggleMode changes the mode before
    // it lays out.
    if (world && world->get_growl())
        world->get_growl()->setVisible(WIDTH > 685 && !core::Perms::get_canSave() && mode == BUILD_MODE);
    QLOG("^^^^^^^^^^^^^^^^^^^^^^^^^^");
}

// Works out how the screen compares with the game's view and logs it. With ScaleMode::None neither
// the world nor its sprite is changed.
void Builder::scaleForMobileScreen()
{
    QLOG("************* SCALE SETUP *************");
    QLOG("stage (logical) W:", WIDTH, " stage H:", HEIGHT);
    auto sprite = world ? world->get_sprite() : nullptr;
    const int vw = world ? world->get_viewWidth() : 0;
    const int vh = world ? world->get_viewHeight() : 0;
    QLOG("vw:", vw, " vh:", vh, " ww:", sprite ? sprite->width() : 0.0, " wh:", sprite ? sprite->height() : 0.0);
    // The cast avoids integer division: 960 over a view of 384 gives 2.5, not 2.
    const double xPercent = double(WIDTH) / vw;
    const double yPercent = double(HEIGHT) / vh;
    QLOG("xPercent:", xPercent);
    QLOG("yPercent:", yPercent);
    switch (scaleMode) {
    case ScaleMode::None:
        QLOG("- Scale Mode: None -");
        break;
    default:
        // The program only ever uses None; the render surface knows the others.
        break;
    }
}

void Builder::paintBackground()
{
    // Layouts that run before the icons are loaded leave the background unpainted.
    if (!_background || !loader || !loader->complete) return;
    auto& g = *_background->graphics();
    g.clear();
    auto tile = components::Style::get_background();
    // The old drawing has been cleared by now, so a theme without a pattern leaves the background
    // empty.
    if (!tile) return;
    platform::geom::Matrix matrix;
    // Cancels the controller's own scale of 2: the tile is drawn at half size and then doubled, so
    // one pattern pixel covers one screen pixel.
    if (screenDensity != 1) matrix.scale(1 / screenDensity, 1 / screenDensity);
    auto sprite = world ? world->get_sprite() : nullptr;
    // Shifts the pattern by half a cell from the world's corner, 16 for cells of 32, so that it
    // moves along with the world.
    const double half = Grid::get_size() / 2.0;
    matrix.translate((sprite ? sprite->x() : 0) + half, (sprite ? sprite->y() : 0) + half);
    g.beginBitmapFill(tile, &matrix, true, false);
    // Reaches 100 above the screen and, through the extra 200 in height, 100 below it.
    g.drawRect(0, -100, WIDTH, HEIGHT + 200);
    g.endFill();
}

// ---------------------------------------------------------------------------------------------------------
// Modes and global controls.

void Builder::toggleMenu(bool show)
{
    // The game browser goes in both directions, whether a game opens or the home menu returns, and
    // its listener goes first.
    if (playScreen && playScreen->parent() == this) {
        playScreen->removeEventListener(ui::playgames::LoadGameEvent::LOAD_GAME, this, &Builder::gameSelected);
        playScreen->cleanup();
        removeChild(playScreen);
        playScreen = nullptr;
    }
    if (show) {
        if (world) world->unload();
        if (world) removeIfChild(*this, world->get_sprite());
        if (Config::get_isWeb()) removeIfChild(*this, grid);
        if (world) {
            removeIfChild(*this, world->get_growl());
            removeIfChild(*this, world->get_returnWindow());
        }
        removeIfChild(*this, ui::ToolTip::get_tip());
        removeIfChild(*this, editButton);
        removeIfChild(*this, homeButton);
        // No game on screen: Escape, the play button and the other commands wait for the next one.
        listenForCommands(false);
        // A play-only client gets no home menu; for it, this branch only clears the game away.
        if (!playOnly) {
            homeScreen = HomeScreen::create();
            homeScreen->addEventListener(HomeScreen::MAKE, this, &Builder::newGame);
            homeScreen->addEventListener(HomeScreen::PLAY, this, &Builder::showPlayScreen);
            homeScreen->addEventListener(HomeScreen::MINE, this, &Builder::showMyGames);
            addChild(homeScreen);
        }
        return;
    }
    cleanupMenu();
    // From back to front: world, grid, the world's two message windows, tooltip, buttons. Changing
    // this order changes what covers what.
    if (world) addOnTop(*this, world->get_sprite());
    addOnTop(*this, grid);
    if (world) {
        addOnTop(*this, world->get_growl());
        addOnTop(*this, world->get_returnWindow());
    }
    addOnTop(*this, ui::ToolTip::get_tip());
    addOnTop(*this, editButton);
    addOnTop(*this, homeButton);
    // Takes the keyboard focus away from whatever held it in the menus.
    if (auto* s = stage()) s->setFocus(s);
    // A game without a view size gets twelve cells each way, 384 pixels with cells of 32. Each
    // side is tested separately, so a size that is already set is kept.
    if (world && world->get_viewWidth() < 1) world->set_viewWidth(Grid::get_size() * 12);
    if (world && world->get_viewHeight() < 1) world->set_viewHeight(Grid::get_size() * 12);
    if (!embedded && Config::get_isWeb()) listenForCommands(true);
    // Makes the first switch of the opened game. Everything it shows or hides has to be a child by
    // now.
    toggleModeFull();
}

// Either source may be missing: init shows the menu before any keyboard dispatcher exists. The
// toolbar sends only the mode change, the keyboard also debug and screenshot.
void Builder::listenForCommands(bool on)
{
    if (keyhandler) {
        if (on) {
            keyhandler->addEventListener(ui::KeyHandler::MODE_CHANGE, this, &Builder::onModeChange);
            keyhandler->addEventListener(ui::KeyHandler::DEBUG_MODE, this, &Builder::debugMode);
            keyhandler->addEventListener(ui::KeyHandler::SCREEN_SHOT, this, &Builder::onScreenShot);
        } else {
            keyhandler->removeEventListener(ui::KeyHandler::MODE_CHANGE, this, &Builder::onModeChange);
            keyhandler->removeEventListener(ui::KeyHandler::DEBUG_MODE, this, &Builder::debugMode);
            keyhandler->removeEventListener(ui::KeyHandler::SCREEN_SHOT, this, &Builder::onScreenShot);
        }
    }
    if (Grid::toolbar) {
        if (on)
            Grid::toolbar->addEventListener(ui::KeyHandler::MODE_CHANGE, this, &Builder::onModeChange);
        else
            Grid::toolbar->removeEventListener(ui::KeyHandler::MODE_CHANGE, this, &Builder::onModeChange);
    }
}

void Builder::onModeChange(Event& /*event*/)
{
    toggleModeFull();
}

void Builder::toggleModeFull()
{
    QLOG(">>> toggle mode full - mode:", mode);
    // The mode holds while behaviours are being edited; the behaviour window's own live switch still works.
    if (ui::BehaviorWindow::instance) return;
    // Marks a full switch. It has to precede toggleMode, which reads it to choose between a full
    // and a live change.
    live = false;
    toggleMode();
}

void Builder::switchLive()
{
    QLOG(">>> toggle mode live - mode:", mode);
    // Stays set until the next full switch, so going back from live play to editing also counts as
    // live and keeps the chosen editing layer.
    live = true;
    toggleMode();
}

void Builder::toggleMode()
{
    // Holds the state being left. Leaving the editor hides the toolbar and background and shows
    // the edit button; leaving play does the reverse.
    const bool editing = mode == BUILD_MODE;
    if (Grid::toolbar) Grid::toolbar->setVisible(!editing);
    _background->setVisible(!editing);
    editButton->setVisible(editing);
    homeButton->setVisible(!editing);
    logic::LiveMode::reset();
    if (mode == BUILD_MODE) {
        if (auto* s = stage()) s->setQuality(StageQuality::LOW);
        // Needed on its own because a live switch does not run layOut, which otherwise decides
        // whether the message shows.
        if (world && world->get_growl()) world->get_growl()->setVisible(false);
        QLOG(" =============================== PLAY MODE =================================");
        IBuilderLevel* level = world ? world->get_builderLevel() : nullptr;
        // Set before layOut below, which would show the message again if it still found
        // BUILD_MODE.
        mode = PLAY_MODE;
        if (grid) {
            grid->set_enabled(false);
            // Live play disables the grid but leaves it in view; full play hides it too.
            if (!live) grid->setVisible(false);
        }
        if (!live) {
            if (level && level->get_uiLayer()) level->get_uiLayer()->setAlpha(1);
            layOut();
        }
        if (level) level->reset(!live);
        // Skipped on the very first switch, when no earlier run has left node state behind. The
        // flag is set at the end of either branch.
        if (startupComplete) logic::Node::resetAll(false);
        // Starts only after the level and nodes have been reset, so that play does not begin from
        // the state of the editor.
        if (world) world->play();
        resizeFlash();
        startupComplete = true;
    } else if (mode == PLAY_MODE) {
        if (auto* s = stage()) s->setQuality(StageQuality::LOW);
        QLOG("enable editor");
        showEditor();
    } else {
        // Any other value, such as the initial 0, changes neither the mode nor the world, though
        // the controls above have already been set.
        QLOG("invalid ap mode:", mode);
    }
}

void Builder::showEditor()
{
    if (!core::Perms::get_canSave() && world) world->set_growlMsg("saving is locked");
    mode = BUILD_MODE;
    // A full return to editing starts on the foreground layer; a live one keeps the layer being
    // worked on.
    if (!live) Grid::set_editingLayer(Grid::LAYER_FG);
    util::UI::toggleCursor(true);
    IBuilderLevel* level = world ? world->get_builderLevel() : nullptr;
    QLOG(" =============================== BUILD MODE =================================");
    QLOG(world ? world->toJSON() : std::string("null"));
    // Paused before the level and nodes are reset, so that the running game is halted first.
    if (world) world->pause();
    if (level) level->reset(!live);
    if (startupComplete) logic::Node::resetAll(true);
    if (grid) {
        grid->set_enabled(true);
        grid->setVisible(true);
    }
    // resizeFlash may have brought this window up on the way into play; it has no place in the
    // editor.
    if (world && world->get_returnWindow()) world->get_returnWindow()->setVisible(false);
    // Editing ends any multiplayer connection, if the world has a controller for one.
    if (auto* peers = world ? world->get_multiplayer() : nullptr) peers->disconnect();
    startupComplete = true;
}

void Builder::addGlobalButtons(Event& /*event*/)
{
    // Only a desktop client with an editor gets working buttons. In a browser or a play-only
    // client they stay empty sprites without click handlers.
    if (!isBrowserPlatform() && !playOnly) {
        auto gear = platform::display::Bitmap::create(loader->getBitmapData("gear"));
        editButton->addChild(gear);
        editButton->setButtonMode(true);
        // Goes through toggleModeFull, so a click does nothing while the behaviour window is open.
        editButton->addEventListener(platform::events::MouseEvent::CLICK, this, &Builder::onModeChange);
        auto house = platform::display::Bitmap::create(loader->getBitmapData("home"));
        homeButton->addChild(house);
        homeButton->setButtonMode(true);
        homeButton->addEventListener(platform::events::MouseEvent::CLICK, this, &Builder::goHome);
        layOut();
    } else if (auto* s = stage()) {
        s->addEventListener(platform::events::MouseEvent::RIGHT_CLICK, this, &Builder::onRightClick);
    }
}

void Builder::onRightClick(Event& /*event*/)
{
    QLOG("Ignore right click.");
}

void Builder::debugMode(Event& /*event*/)
{
    IBuilderLevel* level = world ? world->get_builderLevel() : nullptr;
    if (level) level->set_debug(!level->get_debug());
}

void Builder::onScreenShot(Event& /*event*/)
{
    takeScreenshot();
}

void Builder::takeScreenshot()
{
    auto* s = stage();
    if (world && s) world->screenShot(*s);
}

void Builder::handlePaste(const std::string& text)
{
    QLOG("Got paste:", text);
    // Pasted text goes to whoever is registered at the moment; with no receiver it is only logged.
    if (pasteCallback) pasteCallback(text);
}

// Reached through the pointer that resizeFlash calls, after its tests for a hosting page, live
// play and embedding.
void Builder::showWorldReturnWindow()
{
    if (world) world->showReturnWindow();
}

} // namespace app
