/*
 * Runs one level from its record to its unloading: load asks the service for entity records, think
 * turns them into entities a batch per frame, and once they are used up think steps physics,
 * entities, emitters and drawing. Entities enter through insert and leave through removeEntity,
 * which keep the entity maps, cell map, render surface, mailboxes and physics in step.
 * removeFromGame parks stored entities among the zombies, from which reset can bring them back.
 * Persistent entities are also held in globals, which unload leaves alone. reset does nothing
 * until a load has finished.
 */
#include "game/Level.h"

#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/Image.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/ParticleEmitter.h"
#include "core/Perms.h"
#include "events/DespawnEvent.h"
#include "game/World.h"
#include "logic/LiveMode.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "render/TileRenderSurface.h"
#include "server/IMultiplayerController.h"
#include "server/RESTClientEvent.h"
#include "sim/NapeSim.h"
#include "ui/PopUp.h"
#include "util/NetworkRegistry.h"
#include "util/ReplicationPolicy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

using platform::runtime::Json;
using JsonValue = platform::runtime::Json::Value;
using server::RESTClientEvent;

namespace {

// Erases the first equal element and keeps the order of the rest. An absent item changes nothing,
// and an item listed twice keeps its second entry.
template <typename T> void removeFirst(std::vector<T>& list, const T& item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) list.erase(found);
}

// The running multiplayer controller of the current world, null when there is none.
std::shared_ptr<server::IMultiplayerController> levelMultiplayer()
{
    auto* world = IWorld::get_current();
    return world ? world->multiplayer : nullptr;
}

// A text member as text; none when missing or null.
std::optional<std::string> optionalText(const JsonValue& record, const char* key)
{
    // A missing name stays distinct from an empty one: set_name receives none, while the pawn
    // template falls back to an empty text.
    const JsonValue* v = Json::find(record, key);
    if (!v || v->is_null()) return std::nullopt;
    return Json::toText(*v);
}

// Decides whether insert puts an entity on the think list: it is attached to another, or its class
// or some ancestor class has a behaviour component or networking.
bool isSmart(const core::IEntity& entity, const core::IEntityClass& entityClass)
{
    if (entity.get_attachedTo() || entityClass.hasBehaviorComponent() || entityClass.get_networkEnabled()) return true;
    for (const core::IEntityClass* a = entityClass.get_parent(); a; a = a->get_parent())
        if (a->hasBehaviorComponent() || a->get_networkEnabled()) return true;
    return false;
}

// A colour from the record: numbers truncated, text read as the decimal number it begins with (so other hex
// texts read as 0), anything else 0.
int colorValue(const JsonValue& value)
{
    if (!value.is_string()) return Json::toInt(value);
    const std::string& text = value.get_ref<const std::string&>();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    int64_t n = 0;
    // The cap is applied after each digit, so n * 10 cannot overflow however long the text is.
    // "16777215" gives 0xFFFFFF, while "0x00FF00" stops at the x and gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min<int64_t>(n * 10 + (text[i] - '0'), 0xFFFFFFFFLL);
    // The value passes through 32 unsigned bits, so "4294967295" and "-1" both come out as -1.
    // save writes the colour as unsigned decimal text, which reads back here as the same int.
    return int(uint32_t(negative ? -n : n));
}

// An entity of the class with its own copy of the class's picture.
Level::EntityPtr makeEntity(const Level::ClassPtr& entityClass, int x, int y, int levelId)
{
    auto concrete = std::dynamic_pointer_cast<core::EntityClass>(entityClass);
    if (!concrete) return nullptr;
    // The class must have an image here; processEntityList has already skipped the records whose
    // class has none.
    return core::Entity::create(concrete, x, y, entityClass->get_image()->clone(), levelId);
}

} // namespace

std::shared_ptr<Level> Level::create(JsonValue* record)
{
    auto level = std::make_shared<Level>();
    level->init(record);
    return level;
}

Level::~Level() = default;

// A null or non-object record leaves id, name, colour and ordinal as they were constructed. The
// message registry and a first physics world are made in either case.
void Level::init(JsonValue* record)
{
    messageRegistry = std::make_shared<util::MessageRegistry>();
    if (record && record->is_object()) {
        id = Json::readInt(*record, "id");
        setName(Json::readString(*record, "name"));
        if (auto found = record->find("bg_color"); found != record->end()) {
            // The number replaces the text in the caller's own record. colorValue would stop at
            // the x and read 0, turning white into black.
            if (found->is_string() && found->get<std::string>() == "0xFFFFFF") *found = 0xFFFFFF;
            bgColor = colorValue(*found);
        } else {
            bgColor = 0;
        }
        ordinal = Json::readInt(*record, "ordinal");
    }
    simulator = simFactory ? simFactory() : sim::NapeSim::create();
    QLOG("new level created:", name());
}

std::string Level::toString() const
{
    return "[Level '" + name() + "' id:" + std::to_string(id) + "]";
}

// The simulator is held by an interface that need not be a display object. The cast then yields
// null, which callers have to accept.
platform::display::DisplayObjectPtr Level::simulatorDisplay() const
{
    return std::dynamic_pointer_cast<platform::display::DisplayObject>(simulator);
}

platform::display::DisplayObjectPtr Level::surfaceDisplay() const
{
    return std::dynamic_pointer_cast<platform::display::DisplayObject>(renderSurface);
}

// ---------------------------------------------------------------------------------------------------------
// Loading

void Level::load()
{
    // A second call while a request is pending would replace the surface, the physics world and
    // both layers and send another request.
    if (loading) {
        QLOG("Level ", toString(), " is already loading!");
        return;
    }
    QLOG("+Use Tile Rendering");
    renderSurface = surfaceFactory ? surfaceFactory() : render::TileRenderSurface::create();
    _loaded = false;
    loading = true;
    _reportedNoData = false;
    simulator = simFactory ? simFactory() : sim::NapeSim::create();
    bgLayer = platform::display::Sprite::create();
    bgLayer->setName("background layer");
    uiLayer = platform::display::Sprite::create();
    uiLayer->setName("UI layer");
    // The order of adding is the drawing order: background at the bottom, then the render surface,
    // then the UI layer on top.
    addChild(bgLayer);
    if (auto surface = surfaceDisplay()) addChild(surface);
    addChild(uiLayer);

    auto client = server::RESTClient::create("entity", id);
    // Kept as a member so that stopLoadRequest can take both handlers off and end the request when
    // the level is unloaded early.
    levelRestClient = client;
    client->addEventListener(RESTClientEvent::SUCCESS, this, &Level::loadHandler);
    client->addEventListener(RESTClientEvent::FAILURE, this, &Level::loadHandler);
    client->verbose = false;
    client->invoke("for_level");
    QLOG("level loading started");
}

// Hears success and failure alike. The persistent entities are inserted before the answer is
// looked at, so they come back even when the request failed.
void Level::loadHandler(RESTClientEvent& event)
{
    QLOG("Level loading handler...");
    if (!loading) {
        QLOG("Level loading canceled");
        return;
    }
    loading = false;

    // Inserting files entities for persistence again: the walk goes over a snapshot.
    std::vector<EntityPtr> kept;
    // insert calls updatePersistence, which writes to globals, so walking globals itself would
    // change the map under the loop.
    for (const auto& [g, value] : globals) kept.push_back(g);
    for (const EntityPtr& g : kept) {
        if (!g) {
            QLOG("NULL GLOBAL ENTITY WTF?"
                 "?!!");
            continue;
        }
        QLOG("Check global:", g->toString());
        auto* entityClass = g->get_entityClass();
        auto persistence = entityClass ? entityClass->get_persistence() : std::nullopt;
        if (persistence == "global") {
            QLOG("Add global:", g->toString());
        } else if (persistence == "local" && g->get_levelId() == id) {
            QLOG("Add persistent local:", g->toString());
        } else {
            continue;
        }
        // An entity already destroyed in play stays out of the level, but goes on the zombie list
        // so that reset can still bring it back.
        if (g->zombie) {
            zombies.push_back(g);
            QLOG("do not reinsert zombie:", g->toString());
        } else {
            insert(g);
            g->messagesRegistered = false;
            messageRegistry->registerAllMailboxes(g);
        }
    }

    const JsonValue& response = event.response;
    if (response.is_null()) return;
    if (const JsonValue* errors = Json::find(response, "errors"); errors && !errors->is_null()) {
        QLOG("ERROR LOADING LEVEL:", Json::stringify(*errors));
        return;
    }
    // An empty array and no list are different outcomes: the empty list lets processEntityList
    // finish the load at once, while no list leaves the level unloaded.
    if (event.type() == RESTClientEvent::SUCCESS && response.is_array())
        entityDataList = std::deque<JsonValue>(response.begin(), response.end());
    else
        entityDataList = std::nullopt;
}

// Takes records from the front of the list until `limit` entities have been inserted or the list
// is empty. Skipped records do not count towards the limit. Emptying the list completes the load.
void Level::processEntityList(int limit)
{
    if (!entityDataList) {
        // Said once per load: a level whose answer is outstanding or brought no records (the "data missing"
        // placeholder among them) would otherwise repeat it every frame until it is left.
        if (!_reportedNoData) QLOG("ERROR: unable to process empty entity data");
        _reportedNoData = true;
        return;
    }
    QLOG("found ", entityDataList->size(), " sets of entity data");
    auto world = World::get_instance();
    const int size = app::Grid::get_size();
    const bool current = world->quarvelVersion >= 2;
    int count = 0;
    while (entityDataList && !entityDataList->empty()) {
        // The record is moved into a local before use, because an unload during insert drops the
        // whole list while `r` still points into this record.
        JsonValue record = std::move(entityDataList->front());
        entityDataList->pop_front();
        const JsonValue* r = Json::find(record, "entity");
        if (!r || !r->is_object()) {
            QLOG("cowardly refusing to parse this:", Json::stringify(record));
            continue;
        }
        int classId = Json::readInt(*r, "entity_class_id");
        ClassPtr entityClass = world->library.byId(classId);
        if (!entityClass) {
            QLOG("[ERROR] missing entity class for id:", classId);
            continue;
        }
        if (!entityClass->get_image()) {
            QLOG("[ERROR] missing image for entity class:", entityClass->toString());
            continue;
        }
        int entityId = Json::readInt(*r, "id");
        EntityPtr duplicate;
        // Persistent entities were inserted by loadHandler with the state they had. Building the
        // stored record of the same id again would put a second one beside it.
        for (const auto& [g, value] : globals)
            if (g && g->get_id() == entityId) {
                duplicate = g;
                break;
            }
        if (duplicate) {
            QLOG("SKIP duplicate insert of global object:", duplicate->toString());
            continue;
        }
        double gx = Json::readDouble(*r, "grid_pos_x");
        double gy = Json::readDouble(*r, "grid_pos_y");
        // Games below version 2 store places shifted by the legacy offset, taken off here in grid
        // units. onMouseMove adds the same offset to the pointer.
        if (!current) {
            gx -= core::Entity::legacyOffsetX;
            gy -= core::Entity::legacyOffsetY;
        }
        // Saturated, as a record's place may be any number.
        int x = platform::runtime::NumberFormat::toInt(double(size) * gx);
        int y = platform::runtime::NumberFormat::toInt(double(size) * gy);
        EntityPtr entity = entityFactory ? entityFactory(entityClass, x, y, id) : makeEntity(entityClass, x, y, id);
        if (!entity) continue;
        // From version 2 on, a pawn is marked as the local player's own, and a running multiplayer
        // controller gets a template with the same class, place and level.
        if (current && entityClass->get_replicationPolicy() == util::ReplicationPolicy::Pawn) {
            entity->isMine = true;
            if (auto peers = world->multiplayer)
                peers->addPawnTemplate(
                    server::PawnTemplate{entityClass, entityId, x, y, id, optionalText(*r, "name").value_or("")});
        }
        // The id has to be set before insert, which takes a negative id as the mark of an unsaved
        // entity when it calls the render surface.
        entity->set_id(entityId);
        entity->set_name(optionalText(*r, "name"));
        insert(entity);
        const JsonValue* sx = Json::find(*r, "scale_x");
        const JsonValue* sy = Json::find(*r, "scale_y");
        // The scale is applied only when both factors are numbers and at least one differs from 1;
        // a record with just one of them keeps the default size.
        if (sx && sy && sx->is_number() && sy->is_number() && (sx->get<double>() != 1.0 || sy->get<double>() != 1.0))
            entity->updateInitialScale(sx->get<double>(), sy->get<double>());
        count += 1;
        // With a limit of 50 and exactly 50 good records, this call returns here and the next
        // frame finds the list empty and completes the load.
        if (count >= limit) {
            QLOG("processed ", count, " entities without finding the end, bail");
            return;
        }
    }
    if (!entityDataList) return; // an unload during an insert stopped the load
    entityDataList = std::nullopt;
    if (auto peers = world->multiplayer) peers->onLevelLoaded();
    _loaded = true;
    if (renderSurface) renderSurface->set_spriteMode(app::Builder::mode == app::Builder::BUILD_MODE);
    // Holds the level through the dispatch and the call to play, since a listener may let go of
    // the last other reference.
    auto self = std::static_pointer_cast<Level>(shared_from_this());
    platform::events::Event loaded(LOADED);
    dispatchEvent(loaded);
    if (app::Builder::mode != app::Builder::BUILD_MODE) world->play();
}

// ---------------------------------------------------------------------------------------------------------
// Frame

void Level::think(double t)
{
    // Switching levels or an entity's step may release this level, so it holds itself until the
    // frame is over.
    auto self = std::static_pointer_cast<Level>(shared_from_this());
    if (nextLevel) {
        // The value before the decrement is tested: a switchDelay of 2 waits two frames and
        // switches on the third. Nothing else in the level runs while it waits.
        int delay = switchDelay;
        switchDelay -= 1;
        if (delay < 1) {
            QLOG("nextLevel found, and delay hit:", nextLevel->toString());
            LevelPtr target = nextLevel;
            // Cleared before the switch so that this level does not ask for it again; `target`
            // keeps the new level alive meanwhile.
            nextLevel = nullptr;
            World::get_instance()->set_level(target);
        }
        return;
    }
    // While the answer is outstanding there is no list, so the call only logs once. Afterwards
    // each frame inserts one batch, and normal frames start after the load completes.
    if (loading || !_loaded) {
        processEntityList(MAX_ENTITIES_PER_FRAME);
        return;
    }
    auto world = World::get_instance();
    // Physics steps first, so the entities think and prepare their drawing from the new positions.
    // Pausing stops physics, emitters and live mode, but entities go on thinking.
    if (!world->paused && simulator) simulator->update();
    if (app::Builder::live || app::Builder::mode == app::Builder::PLAY_MODE) {
        // Index walks that re-read the length: an entity removed during the walk takes effect at once, and
        // one moving into a removed slot waits for the next frame.
        core::IEntity::thinkEach(smartObjects, t);
        for (size_t i = 0; i < dynamicObjects.size(); ++i) {
            EntityPtr entity = dynamicObjects[i];
            entity->preRender();
        }
        if (!world->paused)
            for (size_t i = 0; i < emitters.size(); ++i) {
                auto emitter = emitters[i];
                emitter->think(t);
            }
    }
    if (app::Builder::live && !world->paused) logic::LiveMode::think(t);
    if (drawWindow) {
        // Called through a copy, so the step may replace or clear drawWindow without destroying
        // the function that is running.
        auto step = drawWindow;
        step();
    }
    if (_debug && simulator) {
        if (auto display = simulatorDisplay(); display && renderSurface) {
            display->setX(renderSurface->get_scroll().x);
            display->setY(renderSurface->get_scroll().y);
        }
        simulator->render();
    }
    if (app::Builder::mode != app::Builder::BUILD_MODE && renderSurface) renderSurface->render();
    // Cleared last, so a new pointer position is offered to one frame's work only; mousePos keeps
    // the latest position.
    newMouse = std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------
// Unload, reset, persistence

void Level::stopLoadRequest()
{
    if (!levelRestClient) return;
    // Moving the client out leaves the member null, so a second call returns at once, even one
    // made from within cleanup.
    auto client = std::move(levelRestClient);
    client->removeEventListener(RESTClientEvent::FAILURE, this, &Level::loadHandler);
    client->removeEventListener(RESTClientEvent::SUCCESS, this, &Level::loadHandler);
    client->cleanup();
}

void Level::unload()
{
    QLOG("unloading level:", toString(), " is loaded:", _loaded);
    // A switch still waiting is dropped with the level (a level asked to restart itself would otherwise hold
    // itself for ever).
    nextLevel = nullptr;
    // A level still waiting for its answer or its records stops loading (a late answer is then ignored and
    // the waiting records are dropped) and takes down what it built; a level never loaded changes nothing.
    if (!_loaded && !isLoadPending()) return;
    // Keeps the level alive through the teardown, in which removing children and cleaning up
    // entities may drop other references to it.
    auto self = std::static_pointer_cast<Level>(shared_from_this());
    _loaded = false;
    loading = false;
    entityDataList = std::nullopt;
    _stageMove.disconnect();
    _stageDown.disconnect();
    mouseHandler = false;
    stopLoadRequest();

    if (unloadEmitterNodes) {
        auto resetNodes = unloadEmitterNodes;
        resetNodes();
    }
    // The list is emptied before the walk, so a removeEmitter call during a reset finds nothing to
    // erase and cannot disturb the loop.
    auto running = std::move(emitters);
    emitters.clear();
    for (auto& emitter : running) emitter->reset();
    // Has to follow the resets, which take the live particles back; the pool is shared by class
    // and would otherwise keep them past this level.
    core::ParticleEmitter::releasePool();

    safeRemoveChild(bgLayer, "bgLayer");
    safeRemoveChild(uiLayer, "uiLayer");
    safeRemoveChild(surfaceDisplay(), "renderSurface");
    if (_debug) safeRemoveChild(simulatorDisplay(), "simulator");
    if (simulator) simulator->cleanup();
    zombies.clear();

    for (EntityMap* map : {&entities, &bgEntities, &uiEntities}) {
        // removeEntity erases from the map being walked, so the walk goes over a copy, which also
        // keeps each entity alive until its cleanup has run.
        std::vector<EntityPtr> snapshot;
        for (const auto& [key, entity] : *map) snapshot.push_back(entity);
        for (const EntityPtr& entity : snapshot) {
            if (!entity) continue;
            removeEntity(entity);
            entity->cleanup();
        }
    }
    entities.clear();
    bgEntities.clear();
    uiEntities.clear();
    for (auto& cells : spaceMap) cells.clear();

    if (app::Builder::grid) app::Builder::grid->hideTutorial();
    if (renderSurface) renderSurface->cleanup();
    messageRegistry->cleanup();
    // Each list and its pointer set are cleared together. A stale pointer left in a set would keep
    // a later entity at the same address out of its list.
    smartObjects.clear();
    dynamicObjects.clear();
    _smartSet.clear();
    _dynamicSet.clear();
    if (auto peers = levelMultiplayer()) peers->resetLevelData();
    // The label widget's cached fonts hold no display object of their own (labels draw from the font's tile
    // set), so none is left on a layer of this level.
}

// Puts a loaded level back to its start without asking the service again: zombies return first,
// then classes, listed entities and emitters are reset in that order.
void Level::reset(bool closePopUp)
{
    if (!_loaded) return;
    if (renderSurface) {
        renderSurface->bgDirty();
        renderSurface->set_spriteMode(app::Builder::mode == app::Builder::BUILD_MODE);
        renderSurface->setMaskEnabled(app::Builder::live && app::Builder::mode == app::Builder::PLAY_MODE);
    }
    if (closePopUp && app::Builder::grid) {
        if (auto popUp = std::dynamic_pointer_cast<ui::PopUp>(app::Builder::grid->currentWindow)) popUp->close(nullptr);
    }
    // The list is taken over before the walk, so anything destroyed during it lands on a fresh
    // list and waits for the next reset.
    auto dead = std::move(zombies);
    zombies.clear();
    for (const EntityPtr& z : dead) {
        // An entity that refuses is not put back on the list, so later resets of this level will
        // not find it there either.
        if (!z->get_canReset()) {
            QLOG("NOT resurrecting:", z->toString());
            continue;
        }
        QLOG("resurrecting:", z->toString());
        insert(z);
        z->reset();
    }
    auto world = World::get_instance();
    for (const auto& list : {world->library.get_allFG(), world->library.get_allUI()})
        for (const auto& entityClass : list) entityClass->reset();
    // The index walk re-reads the length and copies the pointer, so a reset that adds or removes
    // entities leaves no broken iterator behind.
    for (size_t i = 0; i < smartObjects.size(); ++i) {
        EntityPtr entity = smartObjects[i];
        entity->reset();
    }
    for (size_t i = 0; i < dynamicObjects.size(); ++i) {
        EntityPtr entity = dynamicObjects[i];
        entity->reset();
    }
    // A copy is walked here, unlike in unload, because the emitters stay with the level and go on
    // after the reset.
    auto running = emitters;
    for (auto& emitter : running) emitter->reset();
    core::ParticleEmitter::releasePool();
}

void Level::resetGlobals()
{
    globals = Globals();
}

// Brings globals in line with the persistence of the entity's class: no setting or "none" takes it
// out, other values are stored with it. Returns whether the entity is now kept.
bool Level::updatePersistence(EntityPtr entity)
{
    auto* entityClass = entity->get_entityClass();
    if (!entityClass) {
        QLOG("Error: cannot check persistence setting of null eclass:", entity->toString());
        return false;
    }
    auto persistence = entityClass->get_persistence();
    if (!persistence || *persistence == "none") {
        globals.remove(entity);
        return false;
    }
    globals.set(entity, *persistence);
    return true;
}

void Level::buildBG()
{
    if (!bgLayer) return;
    auto world = World::get_instance();
    auto* g = bgLayer->graphics();
    g->clear();
    // The mask leaves the three colour bytes: a bgColor of -1 is drawn as 0xFFFFFF.
    g->beginFill(uint32_t(bgColor) & 0xFFFFFF, 1);
    g->drawRect(0, 0, world->get_viewWidth(), world->get_viewHeight());
    g->endFill();
    if (renderSurface) renderSurface->resize();
}

void Level::save()
{
    if (!core::Perms::get_canSave()) {
        QLOG("no permission to update levels, skipping...");
        return;
    }
    // An id above 0 means the service already knows the level. Otherwise it is created, and
    // saveHandler stores the id from the answer.
    std::string action = id > 0 ? "update" : "new";
    auto client = server::RESTClient::create("level", id);
    client->addEventListener(RESTClientEvent::SUCCESS, this, &Level::saveHandler);
    client->addEventListener(RESTClientEvent::FAILURE, this, &Level::saveHandler);
    JsonValue params = JsonValue::object();
    params["game_id"] = World::get_instance()->id;
    params["bg_color"] = std::to_string(uint32_t(bgColor));
    params["name"] = name();
    params["ordinal"] = ordinal;
    client->invoke(action, params);
}

void Level::saveHandler(RESTClientEvent& event)
{
    // Each save makes its own client, so both handlers come off once it has answered, whichever of
    // the two events arrived.
    if (auto* target = event.target()) {
        target->removeEventListener(RESTClientEvent::SUCCESS, this, &Level::saveHandler);
        target->removeEventListener(RESTClientEvent::FAILURE, this, &Level::saveHandler);
    }
    if (event.type() == RESTClientEvent::FAILURE) {
        QLOG("ERROR: level save failed:", Json::stringify(event.response));
        return;
    }
    const JsonValue* newId = Json::find(event.response, "id");
    if (!newId || newId->is_null()) {
        QLOG("bogus response from level save");
        return;
    }
    // A level that already has an id keeps it. A different one in the answer is only logged,
    // because entities were loaded under the present id.
    if (id > 0) {
        if (Json::toInt(*newId) != id) QLOG("got a bad id from server save");
        return;
    }
    QLOG("got a new level id assigned:", Json::stringify(*newId));
    id = Json::toInt(*newId);
}

// ---------------------------------------------------------------------------------------------------------
// Lists, cells, pointer

Level::EntityMap& Level::mapFor(const core::IEntityClass& entityClass, int& index)
{
    // Background wins over UI when a class has both flags. The index picks the cell map as well as
    // the render surface's set, so both always match the returned map.
    if (entityClass.get_bgGlobalLayer()) {
        index = MAP_BG;
        return bgEntities;
    }
    if (entityClass.uiGlobalLayer) {
        index = MAP_UI;
        return uiEntities;
    }
    index = MAP_FG;
    return entities;
}

// Enters the entity in everything the level keeps about it. Background entities stop after the
// cell map and the surface: they get no persistence, mailboxes, frame list or physics. The result
// is true even when an entity without class is refused.
bool Level::insert(EntityPtr entity)
{
    auto* entityClass = entity->get_entityClass();
    if (!entityClass) {
        QLOG("ERROR: cannot insert an entity without class:", entity->toString());
        return true;
    }
    int index = MAP_FG;
    EntityMap& map = mapFor(*entityClass, index);
    if (index != MAP_BG) updatePersistence(entity);
    map.set(entity->get_key(), entity);
    insertSpaceMap(entity, index);
    bool unsaved = entity->get_id() < 0;
    if (index == MAP_BG) {
        if (renderSurface) renderSurface->insert(*entity, MAP_BG, unsaved);
        return true;
    }
    messageRegistry->registerAllMailboxes(entity);
    // Comes before handleDynamic, which skips entities already on the smart list; the other order
    // would add and then remove them.
    if (isSmart(*entity, *entityClass)) makeSmartObject(entity);
    handleDynamic(entity);
    if (renderSurface) renderSurface->insert(*entity, index, unsaved);
    entityClass->refreshUI(*this);
    if (simulator) entity->rebuildPhysics(*simulator);
    return true;
}

void Level::insertSpaceMap(const EntityPtr& entity, int map)
{
    auto* entityClass = entity->get_entityClass();
    int cols = entityClass ? entityClass->get_cols() : 1;
    int rows = entityClass ? entityClass->get_rows() : 1;
    int x = int(entity->gridPos.x), y = int(entity->gridPos.y);
    // An entity is listed in each cell it covers: 2 columns by 1 row at (3, 4) enters (3, 4) and
    // (4, 4). A size below 1 counts as 1.
    for (int i = 0; i < std::max(1, cols); ++i)
        for (int j = 0; j < std::max(1, rows); ++j) spaceMap[map][x + i][y + j].push_back(entity);
}

void Level::deleteSpaceMap(const EntityPtr& entity, int map)
{
    if (!entity) {
        QLOG("ERROR - cannot delete bogus entity from spacemap");
        return;
    }
    // The cells are worked out from the present gridPos and class size, so both must still be what
    // they were at insertion, or entries stay behind.
    int x = int(entity->gridPos.x), y = int(entity->gridPos.y);
    auto& cells = spaceMap[map];
    auto column = cells.find(x);
    if (column == cells.end() || column->second.find(y) == column->second.end()) {
        QLOG("ERROR - cannot delete entity from bogus spacemap");
        return;
    }
    auto* entityClass = entity->get_entityClass();
    int cols = entityClass ? entityClass->get_cols() : 1;
    int rows = entityClass ? entityClass->get_rows() : 1;
    for (int i = 0; i < std::max(1, cols); ++i) {
        auto col = cells.find(x + i);
        if (col == cells.end()) continue;
        for (int j = 0; j < std::max(1, rows); ++j) {
            auto cell = col->second.find(y + j);
            if (cell != col->second.end()) removeFirst(cell->second, entity);
        }
    }
}

// Looks only in the layer being edited and returns the entity that was entered first of those
// still in the cell, or null for an empty cell or unknown layer.
Level::EntityPtr Level::cellContents(int x, int y) const
{
    int layer = app::Grid::get_editingLayer();
    if (layer < 0 || layer > 2) return nullptr;
    const auto& cells = spaceMap[layer];
    auto column = cells.find(x);
    if (column == cells.end()) return nullptr;
    auto cell = column->second.find(y);
    if (cell == column->second.end() || cell->second.empty()) return nullptr;
    return cell->second.front();
}

// Lists entities that move or turn by physics but run no behaviour of their own; they get
// preRender each frame instead of a think call.
void Level::handleDynamic(EntityPtr entity)
{
    auto* entityClass = entity->get_entityClass();
    if (!entityClass || entityClass->hasBehaviorComponent()) return;
    if (!entityClass->get_moves() && !entityClass->get_physicsRotEnabled()) return;
    if (_dynamicSet.count(entity.get()) || _smartSet.count(entity.get())) return;
    dynamicObjects.push_back(entity);
    _dynamicSet.insert(entity.get());
}

void Level::makeSmartObject(EntityPtr entity)
{
    // The set makes repeated calls harmless: only the first adds to the list. Leaving the dynamic
    // list keeps the entity from being handled twice per frame.
    if (_smartSet.insert(entity.get()).second) smartObjects.push_back(entity);
    if (_dynamicSet.erase(entity.get())) removeFirst(dynamicObjects, entity);
}

void Level::makeSmartObject(const std::shared_ptr<core::Entity>& entity)
{
    // The explicit conversion selects the EntityPtr overload; passing `entity` as it is would call
    // this same method without end.
    makeSmartObject(EntityPtr(entity));
}

void Level::handleDynamic(const std::shared_ptr<core::Entity>& entity)
{
    handleDynamic(EntityPtr(entity));
}

void Level::leaveFrameLists(const EntityPtr& entity)
{
    // The set answers quickly whether the entity is listed, so the linear search through the
    // vector runs only when there is something to erase.
    if (_smartSet.erase(entity.get())) removeFirst(smartObjects, entity);
    if (_dynamicSet.erase(entity.get())) removeFirst(dynamicObjects, entity);
}

void Level::insertEmitter(const std::shared_ptr<core::ParticleEmitter>& emitter)
{
    emitters.push_back(emitter);
}

void Level::removeEmitter(core::ParticleEmitter* emitter)
{
    auto found =
        std::find_if(emitters.begin(), emitters.end(), [emitter](const auto& e) { return e.get() == emitter; });
    if (found != emitters.end()) emitters.erase(found);
}

// Undoes insert without ending the entity: globals and zombies are untouched and no event is sent.
// unload, cellClear and removeFromGame add their own final steps. A null entity or one without
// class is ignored.
void Level::removeEntity(EntityPtr entity)
{
    auto* entityClass = entity ? entity->get_entityClass() : nullptr;
    if (!entityClass) return;
    EntityPtr hold = entity;
    if (entityClass->get_bgGlobalLayer()) {
        removeBgEntity(entity);
        return;
    }
    if (entityClass->uiGlobalLayer) {
        removeUiEntity(entity);
        entityClass->removeUI();
        return;
    }
    deleteSpaceMap(entity, MAP_FG);
    if (renderSurface) renderSurface->remove(*entity, MAP_FG, entity->get_id() < 0);
    messageRegistry->unregisterAllMailboxes(entity);
    leaveFrameLists(entity);
    entity->detachAll();
    entities.remove(entity->get_key());
    // An entity without a body has none to destroy (the simulator would log a null body).
    if (simulator && entity->physics) simulator->destroyPhysics(entity->physics.get());
    entityClass->removeUI();
}

void Level::removeBgEntity(EntityPtr entity)
{
    QLOG("removing background entity:", entity->toString(), " and image:", entity->get_image() ? "image" : "null");
    // Cell map, surface and entity map are all there is to undo, as insert gives a background
    // entity nothing more.
    deleteSpaceMap(entity, MAP_BG);
    if (renderSurface) renderSurface->remove(*entity, MAP_BG, false);
    bgEntities.remove(entity->get_key());
}

void Level::removeUiEntity(EntityPtr entity)
{
    QLOG("removing UI entity:", entity->toString(), " and image:", entity->get_image() ? "image" : "null");
    deleteSpaceMap(entity, MAP_UI);
    if (renderSurface) renderSurface->remove(*entity, MAP_UI, false);
    messageRegistry->unregisterAllMailboxes(entity);
    uiEntities.remove(entity->get_key());
    QLOG("destroy ui physics:", entity->physics ? "body" : "null");
    if (simulator && entity->physics) simulator->destroyPhysics(entity->physics.get());
}

// Destroys an entity in play: takes it out of the level, keeps it for reset if it is stored, tells
// the listeners of its class and ends its networking.
void Level::removeFromGame(EntityPtr entity)
{
    auto* entityClass = entity ? entity->get_entityClass() : nullptr;
    if (!entityClass) return;
    EntityPtr hold = entity;
    QLOG("removing entity from game:", entity->toString());
    bool ui = !entityClass->get_bgGlobalLayer() && entityClass->uiGlobalLayer;
    removeEntity(entity);
    // A destroyed UI entity must stop running its graph: removeUiEntity leaves it in the frame lists.
    if (ui) {
        leaveFrameLists(hold);
    }
    // Only stored entities, with an id above 0, can come back through reset. Those with a negative
    // id are cleaned up for good below.
    if (entity->get_id() > 0) {
        zombies.push_back(entity);
        entity->zombie = true;
    }
    entity->detachAll();
    messageRegistry->unregisterAllMailboxes(entity);
    if (auto dispatcher = dynamic_cast<platform::events::EventDispatcher*>(entityClass)) {
        // Holds the class while its listeners run, since one of them may drop the last other
        // reference to it.
        auto keepClass = dispatcher->shared_from_this();
        events::DespawnEvent despawn(entity);
        dispatcher->dispatchEvent(despawn);
    }
    if (entityClass->get_networkEnabled())
        if (auto peers = levelMultiplayer()) peers->cleanupNetworking(entity);
    // The registry never keeps a destroyed entity, with or without a running controller.
    util::NetworkRegistry::get_instance().forgetEntity(entity);
    // Cleanup waits until the despawn listeners and the network code have run, so they still get
    // the entity before it is taken apart.
    if (entity->get_id() < 0) entity->cleanup();
    entity->running = false;
}

// Takes an entity out without the despawn event or the zombie list, so reset does not bring it
// back. `fromServer` adds the call to its destroy.
void Level::cellClear(EntityPtr entity, bool fromServer)
{
    if (!entity) {
        QLOG("Error: cannot remove null entity");
        return;
    }
    QLOG("clear cell:", entity->toString(), " from server:", fromServer,
         " physics:", entity->physics ? "body" : "null");
    EntityPtr hold = entity;
    removeEntity(entity);
    if (fromServer) entity->destroy();
}

void Level::safeRemoveChild(const platform::display::DisplayObjectPtr& child, const std::string& label)
{
    // contains may also accept deeper descendants, so the parent is checked too. A null child ends
    // in the log line below.
    if (child && contains(child.get()) && child->parent() == this) {
        removeChild(child);
        return;
    }
    QLOG("Error: unable to remove child:", label);
}

// Shows or hides the physics drawing by adding or removing the simulator's display object. The
// parent tests keep it from being added twice or removed from elsewhere.
bool Level::set_debug(bool value)
{
    if (value == _debug) return value;
    _debug = value;
    auto display = simulatorDisplay();
    if (display) {
        if (value && display->parent() != this)
            addChild(display);
        else if (!value && display->parent() == this)
            removeChild(display);
    }
    return value;
}

void Level::initMouse()
{
    auto* s = stage();
    if (!s) {
        QLOG("Error: cannot init mouse with no stage");
        return;
    }
    // Stops a second registration, which would run the handler twice per move. unload clears the
    // flag, so the level can be connected again.
    if (mouseHandler) return;
    _stageMove = s->addEventListener(platform::events::MouseEvent::MOUSE_MOVE, this, &Level::onMouseMove);
    // A press uses the move handler too, so the position is right even when no move came before
    // it, as with a touch.
    _stageDown = s->addEventListener(platform::events::MouseEvent::MOUSE_DOWN, this, &Level::onMouseMove);
    mouseHandler = true;
}

void Level::onMouseMove(platform::events::MouseEvent& event)
{
    auto world = World::get_instance();
    // Shifts the pointer from the stage to the world's corner. At scale 1, a stageX of 300 with
    // the world at 50 gives 250.
    mousePos.x = event.stageX() - world->x() * world->scaleX();
    mousePos.y = event.stageY() - world->y() * world->scaleY();
    if (world->quarvelVersion < 2) {
        mousePos.x += core::Entity::legacyOffsetX * app::Grid::get_size();
        mousePos.y += core::Entity::legacyOffsetY * app::Grid::get_size();
    }
    // Dense screens report more pixels than the game view has: at density 2 and scale 1, the 250
    // from above becomes 125.
    if (app::Builder::screenDensity > 1.0) {
        mousePos.x = mousePos.x / app::Builder::screenDensity / world->scaleX();
        mousePos.y = mousePos.y / app::Builder::screenDensity / world->scaleY();
    }
    newMouse = mousePos;
    auto& network = util::NetworkRegistry::get_instance();
    if (network.replicateMouseMove) network.setNetMouseOut(int(std::trunc(mousePos.x)), int(std::trunc(mousePos.y)));
}

} // namespace game
