/*
 * Runs the one open game: fetches its record, builds classes and levels from it, switches levels
 * and drives the frame loop. loadById unloads the old game and sends the request; dataLoadComplete
 * turns the reply into properties, classes and levels; entityClassLoaded counts finished classes
 * down, and at zero the first level is set and COMPLETE goes out. loadCount and loading carry the
 * state of a running load between these steps. set_level swaps the displayed level, whose LOADED
 * event leads to onLevelLoad. Replies may arrive inside the call that asks for them, so listeners
 * and fields are set before such calls.
 */
#include "game/World.h"

#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/Image.h"
#include "assets/SoundLibrary.h"
#include "components/Component.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/IEntity.h"
#include "logic/Node.h"
#include "logic/NodeGroupLibrary.h"
#include "platform/app/Clock.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "server/IMultiplayerController.h"
#include "server/RESTClientEvent.h"
#include "sim/NapeSim.h"
#include "ui/Growl.h"
#include "ui/hud/HUDWindow.h"

#include <algorithm>
#include <cmath>

namespace game {

using platform::runtime::Json;
using JsonValue = platform::runtime::Json::Value;
using server::RESTClientEvent;

namespace {

// round(x) = floor(x + 0.5), so 2.5 -> 3 and -2.5 -> -2.
int roundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

std::string levelText(const LevelPtr& level)
{
    return level ? level->toString() : std::string("null");
}

} // namespace

std::shared_ptr<World> World::get_instance()
{
    if (!_instance) {
        auto world = std::make_shared<World>();
        // Stored before init runs, so a get_instance call made from within init finds this world
        // instead of building a second one.
        _instance = world;
        world->init();
    }
    return _instance;
}

void World::releaseInstance()
{
    // Moving empties _instance, so a repeated call returns at once, while the local reference
    // keeps the world alive until it is off its parent.
    auto world = std::move(_instance);
    if (!world) return;
    world->unload();
    world->removeAllEventListeners();
    if (world->parent()) world->parent()->removeChild(world);
}

World::~World() = default;

void World::init()
{
    set_current(this);
    soundLib = assets::SoundLibrary::create();
    addEventListener(platform::events::Event::ENTER_FRAME, this, &World::think);
    initWindows();
}

void World::loadById(int id)
{
    QLOG("Loading new world:", id);
    auto world = get_instance();
    world->unload();
    world->startLoad(id);
}

void World::startLoad(int gameId)
{
    // Every load starts from a clean slate, also after a failed, empty or class-only load.
    loading = std::vector<ClassPtr>();
    loadCount = 0;
    empty = false;
    if (loadingBar) {
        loadingBar->set_maximum(0);
        loadingBar->set_value(0);
    }
    auto client = server::RESTClient::create("game", gameId);
    // restClient and both listeners are in place before invoke, because a packaged reply can
    // answer inside it. Success and failure share one handler, which tells them apart by the event
    // type.
    restClient = client;
    client->verbose = true;
    client->addEventListener(RESTClientEvent::SUCCESS, this, &World::dataLoadComplete);
    client->addEventListener(RESTClientEvent::FAILURE, this, &World::dataLoadComplete);
    client->invoke("fetch");
}

// The client is taken from the event's target, or from restClient when the target is no REST
// client. restClient is cleared just when it names that same client, so a late reply leaves a
// newer request in place. Null comes back when neither gives a client.
server::RESTClientPtr World::releaseAnsweringClient(RESTClientEvent& event, void (World::*handler)(RESTClientEvent&),
                                                    World* self)
{
    auto* target = event.target();
    server::RESTClientPtr client;
    if (target) client = std::dynamic_pointer_cast<server::RESTClient>(target->shared_from_this());
    if (!client) client = restClient;
    if (!client) return nullptr;
    client->removeEventListener(RESTClientEvent::SUCCESS, self, handler);
    client->removeEventListener(RESTClientEvent::FAILURE, self, handler);
    client->cleanup();
    if (restClient == client) restClient = nullptr;
    return client;
}

// Both outcomes of the fetch arrive here. When class records were read, finishing the load is left
// to entityClassLoaded; with none, this method sets a level and sends COMPLETE itself, as no class
// event will come.
void World::dataLoadComplete(RESTClientEvent& event)
{
    auto self = get_instance();
    auto client = releaseAnsweringClient(event, &World::dataLoadComplete, this);

    const JsonValue* game = event.type() == RESTClientEvent::SUCCESS ? Json::find(event.response, "game") : nullptr;
    if (game && !game->is_object()) game = nullptr;
    // The record is copied: the level constructors write into it, and a handler below may start another load.
    JsonValue record = game ? *game : JsonValue();
    bool readClasses = false;
    if (!game) {
        QLOG("Error: FAILED TO LOAD GAME DATA");
    } else {
        QLOG("game data loaded:", Json::readString(record, "name", "null"));
        unmarshallProperties(record);
        app::Builder::resizeFlash();
        const JsonValue* width = Json::find(record, "width");
        const JsonValue* height = Json::find(record, "height");
        if (width && height && width->is_number() && height->is_number()) {
            // Width and height are in cells. Width 30 gives 10 - 10 = 0; width 15 gives (15 - 10)
            // / 2 = 2.5, rounded to 3, so 7. A 10 by 10 game gives 10 and 5, the same as the
            // fallback below.
            core::Entity::legacyOffsetX = 10 - roundHalfUp((width->get<double>() - 10) / 2);
            core::Entity::legacyOffsetY = 5 - roundHalfUp((height->get<double>() - 10) / 2);
        } else {
            QLOG("WARNING: game record without width or height, legacy offsets 10 and 5");
            core::Entity::legacyOffsetX = 10;
            core::Entity::legacyOffsetY = 5;
        }

        const JsonValue* classes = Json::find(record, "entity_classes");
        std::vector<JsonValue> classRecords;
        if (classes && classes->is_array())
            for (const auto& r : *classes) classRecords.push_back(r);
        else if (classes && !classes->is_null())
            QLOG("ERROR: game record's entity_classes is not a list, no classes read");
        QLOG(classRecords.size(), " entity classes found");
        for (const JsonValue& r : classRecords) {
            if (!r.is_object()) {
                QLOG("ERROR: entity class record is not an object, skipped:", Json::stringify(r));
                continue;
            }
            readClasses = true;
            loadCount += 1;
            QLOG("*** found entity class: '", Json::readString(r, "name", "null"), "', left to load:", loadCount);
            if (loadingBar) loadingBar->set_maximum(loadingBar->get_maximum() + 1);
            auto image = assets::Image::get_defaultImage();
            auto bitmap = image ? image->bitmapData() : nullptr;
            ClassPtr entityClass = classFactory ? classFactory(bitmap, app::Grid::LAYER_FG)
                                                : core::EntityClass::create(bitmap, app::Grid::LAYER_FG);
            if (!entityClass) {
                loadCount -= 1;
                continue;
            }
            if (auto dispatcher = std::dynamic_pointer_cast<platform::events::EventDispatcher>(entityClass))
                dispatcher->addEventListener(COMPLETE, this, &World::entityClassLoaded);
            entityClass->unmarshallFromJSON(r);
            if (loading) loading->push_back(entityClass);
            if (!entityClass->get_persistence()) entityClass->set_persistence(std::string("none"));
            library.insert(entityClass);
        }

        // Parents are linked after the classes are filed, since class 5 may name parent 9 that
        // comes later in the record. byId returns null for an unknown parent, and updateParent
        // then receives null.
        for (const auto& list : {library.get_allFG(), library.get_allUI()})
            for (const auto& entityClass : list)
                if (entityClass->get_parentId() > 0)
                    entityClass->updateParent(library.byId(entityClass->get_parentId()).get());

        QLOG("parse level info..");
        if (JsonValue* levelRecords = record.contains("levels") ? &record["levels"] : nullptr;
            levelRecords && levelRecords->is_array()) {
            for (JsonValue& entry : *levelRecords) {
                QLOG("level info found:", Json::stringify(entry));
                if (!entry.is_object()) {
                    QLOG("ERROR: level record is not an object, skipped");
                    continue;
                }
                levels.push_back(Level::create(&entry));
            }
        } else if (levelRecords && !levelRecords->is_null()) {
            QLOG("ERROR: game record's levels is not a list, no levels read");
        }
        // The first element becomes the opening level, so order matters; equal ordinals keep their
        // record order, so 2, 1, 1 becomes the two 1s as stored and then the 2.
        std::stable_sort(levels.begin(), levels.end(),
                         [](const LevelPtr& a, const LevelPtr& b) { return a->ordinal < b->ordinal; });

        // Packaged answers complete classes inside these calls, and the last one finishes the load (which
        // clears `loading`): the loop walks its own copy.
        std::vector<ClassPtr> toLoad = loading ? *loading : std::vector<ClassPtr>();
        // Asset loading waits until the classes are counted and the levels sorted: a class that
        // completes at once could otherwise bring loadCount to zero early and open a level from an
        // unfinished list.
        for (const ClassPtr& entityClass : toLoad) {
            entityClass->loadAssets();
            entityClass->loadBehaviors();
        }
        if (readClasses) pause();
    }

    if (soundLib) soundLib->init();

    if (!readClasses) {
        QLOG("world was empty, that was easy...");
        empty = true;
        if (!levels.empty()) {
            set_level(levels.front());
        } else {
            JsonValue placeholder = {{"name", "data missing"}};
            set_level(Level::create(&placeholder));
        }
        checkComplete();
    } else {
        // A game with object types needs no hint to create its first one.
        app::Grid::hideHint();
    }
}

// Each class is counted once, as its listener comes off on arrival. The last one opens the first
// level, or no level when the game has none, and then sends COMPLETE.
void World::entityClassLoaded(platform::events::Event& event)
{
    auto self = get_instance();
    if (auto* target = event.target()) {
        target->removeEventListener(COMPLETE, this, &World::entityClassLoaded);
    }
    // loadCount is unsigned, so subtracting from zero would wrap to a huge number instead of going
    // negative.
    if (loadCount == 0) {
        QLOG("ERROR: class completion without a class loading, ignored");
        return;
    }
    loadCount -= 1;
    if (loadingBar) loadingBar->set_value(loadingBar->get_maximum() - loadCount);
    std::string name;
    if (auto* target = event.target()) {
        if (auto entityClass = std::dynamic_pointer_cast<core::IEntityClass>(target->shared_from_this()))
            name = entityClass->toString();
    }
    QLOG("load complete:", name, " ---- remaining:", loadCount, "(", loading ? loading->size() : 0, ")");
    if (loadCount == 0) {
        QLOG("WORLD LOAD COMPLETE, load level...");
        set_level(levels.empty() ? nullptr : levels.front());
        checkComplete();
    }
}

void World::checkComplete()
{
    auto self = get_instance();
    platform::events::Event complete(COMPLETE);
    dispatchEvent(complete);
    loading = std::nullopt;
}

// Order matters: the peers' leaveLevel and unloadLevel run while _currentLevel is still the old
// level, since both steps read it. Passing null closes the old level and leaves none open.
LevelPtr World::set_level(LevelPtr level)
{
    auto self = get_instance();
    QLOG("==============================");
    QLOG("switching to new level:", levelText(level));
    QLOG("==============================");
    if (auto peers = multiplayer; peers && _currentLevel) peers->leaveLevel(_currentLevel->get_id());
    unloadLevel();
    if (_currentLevel) _currentLevel->removeEventListener(Level::LOADED, this, &World::onLevelLoad);
    _currentLevel = level;
    if (level) {
        addChild(level);
        if (level->get_loaded()) level->unload();
        // The listener and _currentLevel are set before load, so a level that finishes inside load
        // is still handled by onLevelLoad.
        level->addEventListener(Level::LOADED, this, &World::onLevelLoad);
        level->load();
        level->buildBG();
    }
    return level;
}

// _currentLevel keeps its value here; set_level and unload replace or clear it afterwards. The
// local reference holds the level until it is off the display list.
void World::unloadLevel()
{
    if (!_currentLevel) {
        QLOG("no level yet, nothing to unload.");
        return;
    }
    LevelPtr level = _currentLevel;
    QLOG("unload level:", level->toString());
    if (app::Grid::instance) app::Grid::instance->onLevelUnload();
    level->unload();
    if (contains(level.get()))
        removeChild(level);
    else
        QLOG("Error: unable to remove level");
}

void World::onLevelLoad(platform::events::Event& event)
{
    // The flag is true just in build mode once start-up is complete; in another mode or during
    // start-up the nodes are reset with false.
    logic::Node::resetAll(app::Builder::mode == app::Builder::BUILD_MODE && app::Builder::startupComplete);
    if (_currentLevel) _currentLevel->removeEventListener(Level::LOADED, this, &World::onLevelLoad);
    if (auto peers = multiplayer; peers && _currentLevel) peers->joinLevel(_currentLevel->get_id());
    if (app::Builder::mode == app::Builder::BUILD_MODE) {
        app::Grid::set_editingLayer(app::Grid::LAYER_FG);
        if (app::Grid::instance) app::Grid::instance->onLevelLoad();
    }
}

bool World::holdsAGame() const
{
    return !levels.empty() || _currentLevel || loadCount > 0 || (loading && !loading->empty()) ||
           !library.objects.empty() || !library.bgObjects.empty() || !library.uiObjects.empty();
}

void World::unload()
{
    // _instance is read directly because releaseInstance has already emptied it; get_instance
    // would create a new world in the middle of the teardown.
    auto self = _instance;
    QLOG("Unloading world:", id);
    // An earlier load that failed, found no level or only classes still holds its placeholder, classes or
    // counters: all of it is released, and only a world that holds nothing has nothing to unload.
    if (!holdsAGame()) {
        QLOG("No world loaded, nothing to unload.");
        return;
    }
    if (_currentLevel) _currentLevel->removeEventListener(Level::LOADED, this, &World::onLevelLoad);
    unloadLevel();
    _currentLevel = nullptr;
    Level::globals = Level::Globals();
    // Classes still loading keep no listener on the world.
    if (loading)
        for (const ClassPtr& entityClass : *loading)
            if (auto dispatcher = std::dynamic_pointer_cast<platform::events::EventDispatcher>(entityClass))
                dispatcher->removeEventListener(COMPLETE, this, &World::entityClassLoaded);
    levels.clear();
    // The released classes give their names back: a game loaded again (or the next one) names its classes as
    // stored, not "Rock-2".
    std::vector<std::shared_ptr<core::EntityClass>> released;
    // The classes are collected before removeAll empties the sets, and these references keep them
    // alive through cleanup until releaseName has run.
    for (const auto* set : {&library.objects, &library.bgObjects, &library.uiObjects})
        for (const auto& [classId, entityClass] : *set)
            if (auto concrete = std::dynamic_pointer_cast<core::EntityClass>(entityClass)) released.push_back(concrete);
    library.removeAll();
    for (const auto& entityClass : released) entityClass->releaseName();
    if (soundLib) soundLib->unloadAll();
    logic::Node::cleanupAll();
    logic::NodeGroupLibrary::cleanup();
    loading = std::vector<ClassPtr>();
    loadCount = 0;
}

void World::pause()
{
    paused = true;
    if (soundLib) soundLib->pause();
}

void World::play()
{
    paused = false;
    if (soundLib) soundLib->resume();
}

void World::think(platform::events::Event& event)
{
    // Runs on each enter-frame, also without a level and when the game step below is skipped.
    components::Component::drawAll();
    if (!_currentLevel) return;
    LevelPtr level = _currentLevel;
    curTimeSecs = double(platform::app::Clock::getTimer()) / 1000.0;
    deltaTimeMS = (curTimeSecs - prevTimeSecs) * 1000.0;
    // A step is skipped when the time passed is under both limits, so with the default target of
    // 33.3 ms the 20 ms limit decides. At 60 frames a second 16.7 ms is skipped; prevTimeSecs
    // stays put, the next frame measures about 33.3 ms and runs, giving about 30 steps a second.
    if (deltaTimeMS < targetFrameDelta && deltaTimeMS < 20) {
        skipped += 1;
        return;
    }
    skipped = 0;
    prevTimeSecs = curTimeSecs;
    frame += 1;
    level->think(curTimeSecs);
    if (auto peers = multiplayer) peers->think();
}

// The value is in pixels. Without a level it is just stored, and set_level calls buildBG when one
// opens.
int World::set_viewWidth(int value)
{
    _viewWidth = value;
    if (_currentLevel) _currentLevel->buildBG();
    return value;
}

int World::set_viewHeight(int value)
{
    _viewHeight = value;
    if (_currentLevel) _currentLevel->buildBG();
    return value;
}

// Truncation goes toward zero: 12.7 gives 12 and -12.7 gives -12. Without a level or background
// layer the origin is 0.
int World::get_originX() const
{
    if (!_currentLevel || !_currentLevel->bgLayer) return 0;
    return int(std::trunc(_currentLevel->bgLayer->x()));
}

int World::get_originY() const
{
    if (!_currentLevel || !_currentLevel->bgLayer) return 0;
    return int(std::trunc(_currentLevel->bgLayer->y()));
}

int World::set_devTeamId(int value)
{
    _devTeamId = value;
    if (_devTeamId > 0) startMultiplayer();
    return _devTeamId;
}

int World::set_maxPlayers(int value)
{
    _maxPlayers = value;
    if (_maxPlayers > 1) startMultiplayer();
    return _maxPlayers;
}

void World::unmarshallProperties(const JsonValue& record)
{
    // Positions are divided by the cell size: a size below 1 would break every placement, so it is kept.
    const JsonValue* gridSize = Json::find(record, "gridSize");
    int size = gridSize ? Json::toInt(*gridSize) : 0;
    if (size >= 1)
        app::Grid::set_size(size);
    else
        QLOG("ERROR: game record's gridSize is missing or below 1, keeping the cell size ", app::Grid::get_size());
    id = Json::readInt(record, "id");
    const JsonValue* name = Json::find(record, "name");
    setName(name && !name->is_null() ? Json::toText(*name) : std::string());
    gravityX = Json::readInt(record, "gravityX");
    gravityY = Json::readInt(record, "gravityY");
    // Saturated: a record's huge or endless size must not turn into an undefined (on x86, negative) width.
    using platform::runtime::NumberFormat;
    // Needs the cell size settled above: 20 cells high at size 32 gives 640 pixels.
    set_viewHeight(NumberFormat::toInt(Json::readDouble(record, "height") * app::Grid::get_size()));
    set_viewWidth(NumberFormat::toInt(Json::readDouble(record, "width") * app::Grid::get_size()));
    // A missing or null drag leaves the simulation's current value as it is.
    if (const JsonValue* drag = Json::find(record, "drag"); drag && !drag->is_null()) {
        if (dragSetter)
            dragSetter(Json::toDouble(*drag));
        else
            sim::NapeSim::set_drag(Json::toDouble(*drag));
    }
    authorId = Json::readInt(record, "user_id");
    // Missing or null gives nullopt, which also replaces the default "None"; empty text stays an
    // empty string.
    auto text = [&](const char* key) -> std::optional<std::string> {
        const JsonValue* v = Json::find(record, key);
        if (!v || v->is_null()) return std::nullopt;
        return Json::toText(*v);
    };
    device = text("device");
    orientation = text("orientation");
    quarvelVersion = Json::readInt(record, "quarvel_version");
    privateGame = Json::readBool(record, "private_game");
    gameVersion = Json::readInt(record, "version");
    pauseObjects = Json::readBool(record, "pause_objects");
    set_devTeamId(Json::readInt(record, "dev_team_id"));
    set_maxPlayers(Json::readInt(record, "max_players"));
    if (quarvelVersion < 1) quarvelVersion = 2;
    clientVersion = Json::readInt(record, "client_version");
    clientPlatform = Json::readInt(record, "client_platform");
}

// Null for an unknown id, and also for a library entry that is not a core::EntityClass, which
// classFactory may supply.
std::shared_ptr<core::EntityClass> World::classById(int classId) const
{
    return std::dynamic_pointer_cast<core::EntityClass>(library.byId(classId));
}

// Writes the view size in pixels under viewWidth and viewHeight, whereas unmarshallProperties
// reads width and height in cells, so the text is no game record to load back.
std::string World::toJSON() const
{
    JsonValue out = {{"gridSize", app::Grid::get_size()}, {"viewWidth", _viewWidth}, {"viewHeight", _viewHeight}};
    return Json::stringify(out);
}

} // namespace game
