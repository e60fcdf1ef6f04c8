// The world's upkeep: its windows, level deletion, the version check, the reloads of a team game's properties
// and levels, and the screenshot.
#include "app/Builder.h"
#include "components/BitmapLabel.h"
#include "core/Perms.h"
#include "events/ReloadDataEvent.h"
#include "events/VersionCheckEvent.h"
#include "game/World.h"
#include "logic/hud/Label.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "platform/runtime/Log.h"
#include "platform/text/BitmapTextField.h"
#include "server/PostData.h"
#include "server/RESTClientEvent.h"
#include "ui/Growl.h"
#include "ui/hud/HUDWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace game {

using platform::runtime::Json;
using JsonValue = platform::runtime::Json::Value;
using server::RESTClientEvent;

namespace {

// Height of a window's title bar, counted also when the bar is hidden.
double titleBarHeight(const components::WindowComponent& window)
{
    auto bar = window.get_titleBar();
    // A window without a bar gives 0, so its content is centred on the window's full height.
    return bar ? bar->get_height() : 0;
}

// The ordinal compared as the stored unsigned 32-bit number.
uint32_t unsignedOrdinal(int ordinal)
{
    // A negative ordinal becomes a very large number, -1 for example 4294967295, and so ranks
    // after the ordinary ones.
    return uint32_t(ordinal);
}

} // namespace

// Builds the loading window with its bar, the growl, and the return window with its label. Sizes
// are set before the closing align(), which works out positions from them.
void World::initWindows()
{
    loadingWindow = ui::hud::HUDWindow::create(nullptr, 0, 0, "Loading...");
    loadingBar = components::ProgressBar::create(loadingWindow.get(), 0, 0);
    loadingBar->set_maximum(0);
    loadingWindow->set_width(200);
    loadingWindow->set_height(100);
    growl = ui::Growl::create();
    returnWindow = ui::hud::HUDWindow::create(nullptr, 0, 0, "", ui::hud::HUDWindow::DEFAULT_COLOR);
    returnWindow->set_width(200);
    returnWindow->set_height(100);
    returnLabel = components::Label::create(returnWindow.get(), 0, 0, "Press ESCAPE to open editor.");
    returnLabel->set_autoSize(true);
    // Stays hidden until showReturnWindow() is called; updateReturnWindow() does nothing while it
    // is hidden.
    returnWindow->setVisible(false);
    align();
}

// Places the scaled view in the middle of the builder area, then whichever windows exist, so it
// can run before initWindows(). With a width of 800, a scale of 2 and a view 300 wide, x is (800 -
// 600) / 2 = 100; a view larger than the area gets a negative offset and overhangs equally on both
// sides.
void World::align()
{
    const double width = app::Builder::WIDTH, height = app::Builder::HEIGHT;
    setX((width - scaleX() * _viewWidth) / 2);
    setY((height - scaleY() * _viewHeight) / 2);
    auto centre = [&](components::WindowComponent& window, components::Component& content) {
        window.setX(width / 2 - window.get_width() / 2);
        window.setY(height / 2 - window.get_height() / 2);
        content.setX(window.get_width() / 2 - content.get_width() / 2);
        // Half the bar's height comes off the centred position. In a window 100 high with content
        // 20 high and a bar of 20, y is 50 - 10 - 10 = 30.
        content.setY(window.get_height() / 2 - content.get_height() / 2 - titleBarHeight(window) / 2);
    };
    if (loadingWindow && loadingBar) centre(*loadingWindow, *loadingBar);
    if (growl) {
        growl->setX(width - growl->get_width() - 10);
        growl->setY(height - growl->get_height() - 10);
    }
    if (returnWindow && returnLabel) centre(*returnWindow, *returnLabel);
}

// Shows the hint at near full opacity and lets updateReturnWindow() fade it out frame by frame. A
// call during a fade starts the wait and the opacity over again.
void World::showReturnWindow()
{
    if (!returnWindow) return;
    // Counted in frames: the values 16 down to 1 each use up one frame without fading, and the
    // seventeenth frame takes the first step.
    returnWindowDelay = 16;
    returnWindow->setVisible(true);
    returnWindow->setAlpha(0.9);
    addEventListener(platform::events::Event::ENTER_FRAME, this, &World::updateReturnWindow);
}

void World::updateReturnWindow(platform::events::Event& event)
{
    if (!returnWindow || !returnWindow->visible()) return;
    // The value before the decrement is tested, so the frame that finds 1 still waits and the one
    // that finds 0 fades.
    int delay = returnWindowDelay;
    returnWindowDelay -= 1;
    if (delay >= 1) return;
    returnWindow->setAlpha(returnWindow->alpha() - 0.02);
    // From 0.9 in steps of 0.02 this takes about 40 frames. The window is then hidden outright and
    // the listener dropped, so no frame work remains until the next showReturnWindow().
    if (returnWindow->alpha() < 0.1) {
        returnWindow->setVisible(false);
        removeEventListener(platform::events::Event::ENTER_FRAME, this, &World::updateReturnWindow);
    }
}

// Asks the server first and changes the local list only once it reports success. On failure the
// level stays and the callback is not called; a null level sends nothing and calls nothing back.
void World::deleteLevel(const LevelPtr& level, std::function<void()> callback)
{
    if (!level) return;
    QLOG("Delete level:", level->toString());
    auto client = server::RESTClient::create("level", level->id);
    client->verbose = true;
    // The pending request must not keep the world alive. If the world is gone when the answer
    // comes, neither the list nor the callback is touched, while the level itself is held by the
    // handlers.
    std::weak_ptr<World> weakWorld = std::static_pointer_cast<World>(shared_from_this());
    // Made before the listeners because each handler has to disconnect both, and its own
    // connection exists only after addEventListener returns. Sharing the objects lets the lambdas
    // see the values assigned later.
    auto done = std::make_shared<platform::events::Connection>();
    auto failed = std::make_shared<platform::events::Connection>();
    *done = client->addEventListener(RESTClientEvent::SUCCESS, [weakWorld, level, callback, done, failed](auto&) {
        done->disconnect();
        failed->disconnect();
        auto world = weakWorld.lock();
        if (!world) return;
        world->deleteFromLevelsList(level);
        if (callback) callback();
    });
    *failed = client->addEventListener(RESTClientEvent::FAILURE, [level, done, failed](platform::events::Event& e) {
        done->disconnect();
        failed->disconnect();
        auto* result = dynamic_cast<RESTClientEvent*>(&e);
        QLOG("ERROR: level delete failed, level kept:", level->toString(), " ",
             result ? Json::stringify(result->response) : std::string());
    });
    client->invoke("delete");
}

// Finds the level by pointer, not by id, removes it and closes the gap in the ordinals. Removing
// ordinal 1 from 0, 1, 2, 3 leaves 0, 1, 2. A level not in the list changes nothing. The current
// level is not switched here; that is left to the caller.
void World::deleteFromLevelsList(const LevelPtr& level)
{
    auto found = std::find(levels.begin(), levels.end(), level);
    if (found == levels.end()) {
        QLOG("Can't find level to delete:", -1);
        return;
    }
    int index = int(found - levels.begin());
    QLOG("Found level index:", index);
    // Keeps the level alive past the erase, which invalidates the iterator, because the loop below
    // still reads its ordinal.
    LevelPtr removed = *found;
    levels.erase(found);
    // The comparison includes equality, so a level that shares the removed ordinal moves down as
    // well.
    for (const LevelPtr& other : levels)
        if (unsignedOrdinal(other->ordinal) >= unsignedOrdinal(removed->ordinal)) other->ordinal -= 1;
}

// Sends the request and returns at once. Success and failure go to the same handler, which tells
// them apart by type and reports through a VersionCheckEvent.
void World::checkVersion()
{
    QLOG("Checking world to see if version is stale:", gameVersion);
    auto client = server::RESTClient::create("game", id);
    versionRestClient = client;
    client->addEventListener(RESTClientEvent::SUCCESS, this, &World::onVersionCheck);
    client->addEventListener(RESTClientEvent::FAILURE, this, &World::onVersionCheck);
    client->invoke("version");
}

void World::onVersionCheck(RESTClientEvent& event)
{
    // Held until the handler ends, since listeners of the event dispatched below may drop their
    // own references to the world.
    auto self = get_instance();
    bool needsUpdate;
    if (event.type() == RESTClientEvent::FAILURE || !event.response.is_number()) {
        // A check that could not be made must not read as up to date: the window reloads.
        QLOG("ERROR: World version check failed, reloading to be safe:", Json::stringify(event.response));
        needsUpdate = true;
    } else {
        int stored = Json::toInt(event.response);
        QLOG("World version check complete. old: ", gameVersion, " new:", stored);
        // Only a higher stored number counts as stale: with gameVersion 7, a stored 8 needs an
        // update, while 7 or 6 does not.
        needsUpdate = gameVersion < stored;
    }
    if (auto* target = event.target()) {
        target->removeEventListener(RESTClientEvent::SUCCESS, this, &World::onVersionCheck);
        target->removeEventListener(RESTClientEvent::FAILURE, this, &World::onVersionCheck);
        if (auto client = dynamic_cast<server::RESTClient*>(target)) {
            client->cleanup();
            // Cleared only if it still names the client that answered, since another
            // checkVersion() may have put a newer one there. This comes after cleanup() because
            // the member may hold the last reference to the client.
            if (versionRestClient.get() == client) versionRestClient = nullptr;
        }
    }
    // Sent last, for every outcome, when the answering client has already been let go; a listener
    // can therefore start a new check from here.
    events::VersionCheckEvent result(needsUpdate);
    dispatchEvent(result);
}

// Shares restClient with reloadLevelProperties(), so whichever of the two is called later takes
// over that member.
void World::reloadProperties()
{
    QLOG("Reloading game properties");
    auto client = server::RESTClient::create("game", id);
    restClient = client;
    client->verbose = true;
    client->addEventListener(RESTClientEvent::SUCCESS, this, &World::onReloadProperties);
    client->addEventListener(RESTClientEvent::FAILURE, this, &World::onReloadProperties);
    client->invoke("properties");
}

void World::onReloadProperties(RESTClientEvent& event)
{
    auto self = get_instance();
    auto client = releaseAnsweringClient(event, &World::onReloadProperties, this);
    const JsonValue* game = Json::find(event.response, "game");
    // A failed request, a reply without "game" and a "game" that is no object are treated alike:
    // the present properties stay as they are.
    if (event.type() == RESTClientEvent::FAILURE || !game || !game->is_object()) {
        QLOG("ERROR: game properties reload failed, nothing changed:", Json::stringify(event.response));
    } else {
        unmarshallProperties(*game);
        QLOG("Game props reloaded");
    }
    // Sent after a failure too. It tells listeners that the attempt is over, not that anything
    // changed.
    events::ReloadDataEvent done(events::ReloadDataEvent::GAME_RELOAD_COMPLETE);
    dispatchEvent(done);
}

// The "level" client is given the world's id here, whereas deleteLevel() gives it a level's id;
// the answer is expected to be a list of levels.
void World::reloadLevelProperties()
{
    QLOG("Reloading level properties");
    auto client = server::RESTClient::create("level", id);
    restClient = client;
    client->verbose = true;
    client->addEventListener(RESTClientEvent::SUCCESS, this, &World::onReloadLevelProperties);
    client->addEventListener(RESTClientEvent::FAILURE, this, &World::onReloadLevelProperties);
    client->invoke("reload");
}

// Works in two passes: the whole reply is checked first, and only then are levels updated in place
// by id and those missing from the reply removed.
void World::onReloadLevelProperties(RESTClientEvent& event)
{
    auto self = get_instance();
    auto client = releaseAnsweringClient(event, &World::onReloadLevelProperties, this);
    const JsonValue& reply = event.response;
    // One malformed entry rejects the whole reply. An empty array passes the check, and then every
    // local level counts as deleted.
    bool wellShaped = event.type() == RESTClientEvent::SUCCESS && reply.is_array();
    if (wellShaped)
        for (const JsonValue& item : reply) {
            const JsonValue* record = Json::find(item, "level");
            if (!record || !record->is_object()) wellShaped = false;
        }
    if (!wellShaped) {
        // A partial list would delete every level it leaves out: nothing is applied.
        QLOG("ERROR: level reload failed, nothing changed:", Json::stringify(reply));
    } else {
        std::set<int> ids;
        for (const JsonValue& item : reply) {
            // Dereferenced without a test because the pass above has already turned away any list
            // with an entry lacking a "level" object.
            const JsonValue& record = *Json::find(item, "level");
            int recordId = Json::readInt(record, "id");
            QLOG("level data name:", Json::readString(record, "name"), " id:", recordId,
                 " bgColor:", Json::readString(record, "bg_color"), " ord:", Json::readString(record, "ordinal"));
            ids.insert(recordId);
            auto found = std::find_if(levels.begin(), levels.end(),
                                      [&](const LevelPtr& level) { return level->id == recordId; });
            if (found != levels.end()) {
                QLOG("Found existing level to update:", (*found)->name());
                (*found)->setName(Json::readString(record, "name"));
                (*found)->ordinal = Json::readInt(record, "ordinal");
                (*found)->bgColor = Json::readInt(record, "bg_color");
            } else {
                QLOG("Level not found! must have been created:", Json::readString(record, "name"));
                QLOG("Unsupported for now!");
            }
            if (_currentLevel) _currentLevel->buildBG();
        }
        // Collected first, because deleteFromLevelsList() erases from levels and would invalidate
        // a loop running over it.
        std::vector<LevelPtr> gone;
        for (const LevelPtr& level : levels)
            if (!ids.count(level->id)) gone.push_back(level);
        for (const LevelPtr& level : gone) {
            QLOG("level was deleted on server:", level->toString());
            deleteFromLevelsList(level);
            if (level == _currentLevel) {
                QLOG("The level we're editing got deleted! We have to switch");
                // Runs after the removal, so front() cannot be the level just deleted. It may
                // still be a later entry of gone, which is why the current level is compared again
                // on each turn.
                set_level(levels.empty() ? nullptr : levels.front());
            }
        }
        QLOG("Game levels reloaded");
    }
    // As with the properties, listeners hear of the end of the attempt whether or not the reply
    // was applied.
    events::ReloadDataEvent done(events::ReloadDataEvent::LEVEL_RELOAD_COMPLETE);
    dispatchEvent(done);
}

// Draws the level at view size without its HUD texts, adds those one by one, scales the result to
// the screenshot size and uploads it as PNG. It gives up without permission to save, in build
// mode, without a level or stage, or with an empty view.
void World::screenShot()
{
    QLOG("[SNAP]");
    if (!core::Perms::get_canSave()) {
        QLOG("no permission to update screenshot, skipping...");
        return;
    }
    if (app::Builder::mode == app::Builder::BUILD_MODE) {
        QLOG("cannot grab screenshot in build mode");
        return;
    }
    if (!_currentLevel || !stage()) {
        QLOG("can't take screen shot without stage && level");
        return;
    }
    // Both sizes are also divisors in the scale computed further down.
    if (_viewWidth < 1 || _viewHeight < 1) {
        QLOG("ERROR: cannot grab a screenshot of an empty view");
        return;
    }
    LevelPtr level = _currentLevel;
    auto capture = platform::display::BitmapData::create(_viewWidth, _viewHeight, true, 0);
    platform::geom::Matrix offset;
    // Cancels the background layer's own position: a layer at (-30, 12) gives a shift of (30,
    // -12), which brings its corner to the capture's origin.
    if (level->bgLayer) offset.translate(-level->bgLayer->x(), -level->bgLayer->y());
    platform::geom::Rectangle clip(0, 0, _viewWidth, _viewHeight);
    // The HUD texts come off the level for the capture and are drawn onto it on their own, their outline and
    // their letters each through its own colour transform.
    QLOG("hide labels...");
    std::vector<std::shared_ptr<components::BitmapLabel>> labels;
    std::vector<bool> shown;
    // Live labels may belong elsewhere, so only direct children of this level's uiLayer are taken.
    // The two vectors run in parallel: shown[i] is the visibility of labels[i] before anything is
    // hidden.
    for (const auto& label : logic::hud::Label::liveLabels()) {
        if (!level->uiLayer || label->parent() != level->uiLayer.get()) continue;
        QLOG("remove label ", label->toString());
        level->uiLayer->removeChild(label);
        labels.push_back(label);
        shown.push_back(label->visible());
    }
    capture->draw(*level, &offset, nullptr, platform::display::BlendMode::NORMAL, &clip, true);
    QLOG("render labels...");
    for (const auto& label : labels) {
        platform::geom::Matrix at = offset;
        // The label is drawn on its own, so its position has to be added by hand: a shift of 30
        // and an x of 100 put it at 130.
        at.translate(label->x(), label->y());
        if (!label->visible()) continue;
        for (const auto& other : labels)
            if (other != label) other->setVisible(false);
        if (const auto& field = label->textField()) {
            const auto& glyphs = field->glyphTileContainer();
            const auto& border = field->borderTileContainer();
            const auto borderColors = field->borderColorXform();
            const auto textColors = field->textColorXform();
            // Two passes over the same spot: first the outline with the letters hidden, then the
            // letters with the outline hidden, so that the letters end up on top. Either container
            // may be null, and each is shown again after its pass.
            if (glyphs) glyphs->setVisible(false);
            capture->draw(*label, &at, &borderColors, platform::display::BlendMode::NORMAL, nullptr, false);
            if (glyphs) glyphs->setVisible(true);
            if (border) border->setVisible(false);
            capture->draw(*label, &at, &textColors, platform::display::BlendMode::NORMAL, nullptr, false);
            if (border) border->setVisible(true);
        }
        // Needed after each label, not just at the end: the next one was hidden on this turn and
        // would otherwise be skipped as invisible.
        for (size_t i = 0; i < labels.size(); ++i) labels[i]->setVisible(shown[i]);
    }
    // No early return may be put between the removal above and this loop, or the labels would stay
    // off the level.
    for (const auto& label : labels) level->uiLayer->addChild(label);

    // The larger ratio makes the view cover the whole picture, and the excess is cut off at the
    // right or bottom. For example, a 400 by 400 view for a 200 by 100 picture gives max(0.5,
    // 0.25) = 0.5, so it is drawn 200 by 200 and the lower half is lost.
    double s = std::max(double(SS_WIDTH) / _viewWidth, double(SS_HEIGHT) / _viewHeight);
    auto picture = platform::display::BitmapData::create(SS_WIDTH, SS_HEIGHT, false);
    platform::geom::Matrix scale;
    scale.scale(s, s);
    picture->draw(*capture, &scale, nullptr, platform::display::BlendMode::NORMAL, nullptr, true);

    auto client = server::RESTClient::create("game", id);
    pngClient = client;
    client->verbose = false;
    client->addEventListener(RESTClientEvent::FAILURE, this, &World::screenShotHandler);
    client->addEventListener(RESTClientEvent::SUCCESS, this, &World::screenShotHandler);
    auto png = picture->encodePNG(platform::geom::Rectangle(0, 0, SS_WIDTH, SS_HEIGHT));
    client->invoke("update_screenshot", nullptr, std::nullopt,
                   server::PostData::fromBytes(platform::net::ByteArray(std::move(png))));
    // Disposed only now, as the scaled picture is drawn from the capture and the PNG is encoded
    // from the picture. The upload has its own bytes by this point.
    capture->dispose();
    picture->dispose();
}

// Passes the upload's outcome on as the world's own event, so listeners can wait for it on the
// world without knowing the client.
void World::screenShotHandler(RESTClientEvent& event)
{
    if (event.type() == RESTClientEvent::SUCCESS)
        QLOG("screenshot uploaded");
    else
        QLOG("ERROR: screenshot upload failed:", Json::stringify(event.response));
    // A new event carrying just the type and the response.
    RESTClientEvent copy(event.type(), event.response);
    dispatchEvent(copy);
}

// Does nothing before initWindows() has made the growl.
void World::flashNotification()
{
    if (growl) growl->flash();
}

} // namespace game
