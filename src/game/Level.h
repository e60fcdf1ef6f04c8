#pragma once
// One level of the open game: a display sprite holding, bottom to top, the background fill, the render surface
// and the UI layer, plus the level's physics world, mailbox registry and entity lists.
//
// Ownership. The level owns the entities of its three key maps, its zombies (possibly their only owner), its
// emitters, its physics world, surface, layers and registry. smartObjects and dynamicObjects hold strong
// references too. Level::globals owns persistent entities past their level's unload, until resetGlobals or the
// world's unload. The registry, the surface and the scene graph never own. Whoever calls into an entity holds
// a strong reference until the call returns: the frame walks copy each element into a local before calling,
// and walks over maps that the calls change walk a snapshot.
//
// The entity, physics world and render surface are the packages' own (core::Entity, sim::NapeSim,
// render::TileRenderSurface) unless the factories below make others (the tests' stand-ins).

#include "core/IEntity.h"
#include "core/IEntityLevel.h"
#include "game/ILevel.h"
#include "platform/display/Sprite.h"
#include "platform/geom/Point.h"
#include "platform/runtime/Json.h"
#include "render/IRenderSurface.h"
#include "server/RESTClient.h"
#include "sim/ISim.h"
#include "util/MessageRegistry.h"
#include "util/OrderedMap.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform::events {
class MouseEvent;
}
namespace server {
class RESTClientEvent;
}

namespace game {

class Level : public platform::display::Sprite, public ILevel, public core::IEntityLevel {
public:
    using JsonValue = platform::runtime::Json::Value;
    using EntityPtr = std::shared_ptr<core::IEntity>;
    using ClassPtr = std::shared_ptr<core::IEntityClass>;
    // Cell column -> cell row -> the entities covering that cell.
    using CellMap = std::map<int, std::map<int, std::vector<EntityPtr>>>;
    // Persistent entities by identity (the owning pointer), with their class's persistence.
    using Globals = util::OrderedMap<EntityPtr, std::string>;

    inline static const std::string LOADED = "loaded";
    static constexpr int MAX_ENTITIES_PER_FRAME = 200;
    static inline Globals globals;

    // Other makers of an entity of a class at (x, y) pixels for a level id (with its own copy of the class's
    // image), of a physics world and of a render surface; empty: the packages' own.
    using EntityFactory = std::function<EntityPtr(const ClassPtr&, int x, int y, int levelId)>;
    static inline EntityFactory entityFactory;
    static inline std::function<std::shared_ptr<sim::ISim>()> simFactory;
    static inline std::function<std::shared_ptr<render::IRenderSurface>()> surfaceFactory;
    // Resets every Emit node as a level unloads (before its emitters go), so none keeps an emitter of it; the
    // component node package installs it with its node types.
    static inline std::function<void()> unloadEmitterNodes;

    // A level from its record (or none); two phases, as the display object must be shared first.
    // A record whose "bg_color" is the text "0xFFFFFF" gets the number in its place.
    static std::shared_ptr<Level> create(JsonValue* record = nullptr);
    Level() = default;
    ~Level() override;

    // ---- life: loading, frame, reset ----
    void load();
    void loadHandler(server::RESTClientEvent& event);
    void processEntityList(int limit);
    bool get_loaded() const { return _loaded; }
    void think(double t);
    void unload();
    void reset(bool closePopUp);
    static void resetGlobals();
    bool updatePersistence(EntityPtr entity);
    void buildBG();
    void save();
    void saveHandler(server::RESTClientEvent& event);
    std::string toString() const;

    // ---- lists, cells, pointer ----
    bool insert(EntityPtr entity);
    void insertSpaceMap(const EntityPtr& entity, int map);
    void deleteSpaceMap(const EntityPtr& entity, int map);
    EntityPtr cellContents(int x, int y) const;
    void handleDynamic(EntityPtr entity);
    void makeSmartObject(EntityPtr entity);
    void insertEmitter(const std::shared_ptr<core::ParticleEmitter>& emitter) override;
    // An emitter leaves inside its own think: the frame walk holds it until its call returns.
    void removeEmitter(core::ParticleEmitter* emitter) override;
    void removeEntity(EntityPtr entity);
    void removeBgEntity(EntityPtr entity);
    void removeUiEntity(EntityPtr entity);
    void removeFromGame(EntityPtr entity);
    void cellClear(EntityPtr entity, bool fromServer = false);
    void safeRemoveChild(const platform::display::DisplayObjectPtr& child, const std::string& label);
    bool get_debug() const { return _debug; }
    bool set_debug(bool value);
    void initMouse();
    void onMouseMove(platform::events::MouseEvent& event);

    // ---- ILevel ----
    std::shared_ptr<platform::display::Sprite> get_bgLayer() const override { return bgLayer; }
    const EntityMap& get_entities() const override { return entities; }
    const EntityMap& get_bgEntities() const override { return bgEntities; }
    const EntityMap& get_uiEntities() const override { return uiEntities; }
    std::shared_ptr<sim::ISim> get_simulator() const override { return simulator; }

    // ---- what entities and classes reach of their level ----
    int get_id() const override { return id; }
    render::IRenderSurface* get_renderSurface() override { return renderSurface.get(); }
    // The render surface as a display object: the level's object layer.
    platform::display::DisplayObjectPtr surfaceDisplay() const;
    util::MessageRegistry* get_messageRegistry() override { return messageRegistry.get(); }
    platform::display::DisplayObjectContainer* get_uiLayer() override { return uiLayer.get(); }
    void makeSmartObject(const std::shared_ptr<core::Entity>& entity) override;
    void handleDynamic(const std::shared_ptr<core::Entity>& entity) override;

    // The record's request has been answered or its records still wait (a load that unload must stop).
    bool isLoadPending() const { return loading || entityDataList.has_value(); }

    int id = 0;
    int ordinal = 0;
    EntityMap entities;
    EntityMap bgEntities;
    EntityMap uiEntities;
    CellMap spaceMap[3];
    std::vector<std::shared_ptr<core::ParticleEmitter>> emitters;
    std::shared_ptr<util::MessageRegistry> messageRegistry;
    std::vector<EntityPtr> smartObjects;
    std::vector<EntityPtr> dynamicObjects;
    std::vector<EntityPtr> zombies;
    std::shared_ptr<platform::display::Sprite> bgLayer;
    int bgColor = 0xFFFFFF;
    std::shared_ptr<platform::display::Sprite> uiLayer;
    bool loading = false;
    std::shared_ptr<sim::ISim> simulator;
    bool mouseHandler = false;
    platform::geom::Point mousePos;
    // The pointer position of this frame; none until the pointer moves or presses over the stage, and again
    // after each frame step that runs to its end (a first frame must not report a move that never happened).
    std::optional<platform::geom::Point> newMouse;
    std::shared_ptr<render::IRenderSurface> renderSurface;
    // The sprite drawing window while it is open: stepped every frame.
    std::function<void()> drawWindow;
    int switchDelay = 16;
    std::shared_ptr<Level> nextLevel;
    server::RESTClientPtr levelRestClient;
    // Records still to be turned into entities; none while nothing waits.
    std::optional<std::deque<JsonValue>> entityDataList;

private:
    void init(JsonValue* record);
    void stopLoadRequest();
    // The map and cell-map index of the entity's global layer.
    EntityMap& mapFor(const core::IEntityClass& entityClass, int& index);
    platform::display::DisplayObjectPtr simulatorDisplay() const;

    void leaveFrameLists(const EntityPtr& entity);

    // Membership of smartObjects and dynamicObjects, kept beside the lists (which only the level's own
    // operations change) so that filing a level of n entities stays linear in n.
    std::unordered_set<const core::IEntity*> _smartSet;
    std::unordered_set<const core::IEntity*> _dynamicSet;
    bool _debug = false;
    bool _loaded = false;
    // The missing-records error was logged in this wait.
    bool _reportedNoData = false;
    platform::events::Connection _stageMove;
    platform::events::Connection _stageDown;
};

using LevelPtr = std::shared_ptr<Level>;

} // namespace game
