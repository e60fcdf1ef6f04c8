#pragma once
// One object type of a game: its sprite sheet and animations, physics settings and collider, global and game
// layer, persistence, replication policy, place in an inheritance tree and the behaviour graph its entities
// share. The library owns classes; parent and children are back-links that never own. Entities listen on their
// class for its news (EntityClassEvent) and the class never holds them. Built in two phases (create).

#include "core/IEntityClass.h"
#include "logic/IBehaviorHost.h"
#include "platform/display/BitmapData.h"
#include "platform/events/EventDispatcher.h"
#include "platform/runtime/Json.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace assets {
class AssetLoader;
class Image;
} // namespace assets
namespace platform::display {
class Tileset;
}
namespace server {
class RESTClient;
class RESTClientEvent;
} // namespace server

namespace core {

class Entity;
class IEntity;

class EntityClass : public platform::events::EventDispatcher, public logic::IBehaviorHost {
public:
    using Json = platform::runtime::Json;

    inline static const std::string COLLIDER_CIRCLE = "circle";
    inline static const std::string COLLIDER_RECTANGLE = "rectangle";
    inline static const std::string COLLIDER_CAPSULE = "capsule";
    inline static const std::string COLLIDER_POLYGON = "polygon";
    inline static const std::string PERSIST_NONE = "none";
    inline static const std::string PERSIST_GLOBAL = "global";
    inline static const std::string PERSIST_LOCAL = "local";
    // Tag of the sprite sheet in the class's image loader.
    inline static const std::string PNG_TAG = "png_asset";
    // The number of the next default name ("New Type " + number).
    static inline int nameCount = 1;

    struct LoadInfo {
        bool complete = false;
        bool assets = false;
        bool behaviors = false;
    };

    // The class over `bitmap` in an editor layer (0 background, 1 foreground, 2 UI).
    static std::shared_ptr<EntityClass> create(platform::display::BitmapDataPtr bitmap, int layer);
    EntityClass(platform::display::BitmapDataPtr bitmap, int layer);
    ~EntityClass() override;

    // The record.
    void unmarshallFromJSON(const Json::Value& record) override;

    // Properties.
    int get_id() const override { return _id; }
    int set_id(int v) override;
    std::string get_name() const override { return _name; }
    // Keeps class names unique in the tag registry; returns the requested name (read get_name for the stored one).
    std::string set_name(const std::string& v);
    // Gives the class's name back to the registry of unique names (the world's unload: the classes of a game
    // loaded again take their stored names). The class keeps its name.
    void releaseName();
    std::shared_ptr<assets::Image> get_image() const override { return _image; }
    int get_rows() const override { return _rows; }
    int get_cols() const override { return _cols; }
    bool get_moves() const override { return _moves; }
    bool set_moves(bool v);
    bool get_physicsRotEnabled() const override { return _physicsRotEnabled; }
    bool set_physicsRotEnabled(bool v);
    int get_gameLayer() const override { return _gameLayer; }
    // Clamped: below 1 gives 0, above 1000 gives 1000; returns the stored value.
    int set_gameLayer(int v);
    int get_replicationPolicy() const override { return _replicationPolicy; }
    int set_replicationPolicy(int v);
    bool get_bgGlobalLayer() const override { return bgGlobalLayer; }
    std::optional<std::string> get_persistence() const override { return persistence; }
    // A missing or unknown value reads as "none".
    void set_persistence(const std::optional<std::string>& v) override;
    int get_parentId() const override { return parentId; }
    bool get_networkEnabled() const override { return networkEnabled; }
    void set_networkEnabled(bool value) override { networkEnabled = value; }
    const LoadInfo& get_loadInfo() const { return loadInfo; }

    // Sends "physicsChanged".
    void updatePhysics();
    // "gameLayerRemoved", the new layer (clamped), "gameLayerAdded".
    void updateGameLayer(int layer);

    // Inheritance.
    IEntityClass* get_parent() const override;
    // A parent that is gone reads as none (the library owns classes).
    EntityClass* get_parentClass() const { return _parent.expired() ? nullptr : _parentRaw; }
    const std::vector<std::weak_ptr<EntityClass>>* get_children() const { return _children ? &*_children : nullptr; }
    // Moves the class under p (null: a root). A parent that canInheritFrom refuses is logged and the class
    // becomes a root, so stored records whose parents form a cycle never hang a walk up the tree.
    void updateParent(IEntityClass* p) override;
    EntityClass* findRoot();
    void addChild(EntityClass* child);
    void removeChild(EntityClass* child);
    void updateInheritedProps();
    bool canInheritFrom(const EntityClass* candidate) const;
    bool inheritsFrom(int id) const override;
    void makeDynamic();
    void dumpInheritanceTree() const;

    // Runs the class's graph for one entity: the ancestors' passes first (root first), then the class's
    // trigger pass and its mailbox pass.
    void think(const std::shared_ptr<IEntity>& e, double t);
    void dispatchBehaviorsAdded() override;
    bool hasBehaviorComponent() const override { return behaviorComponent != nullptr; }

    // Collision targets of the class's collision triggers.
    void addCollisionTarget(int id, bool entity);
    void clearCollisionTargets();
    bool collidesWith(const Entity& e) const;

    // Geometry and sprite sheet.
    void updateGeometry() override;
    void setTileSize(int cols, int rows);
    void setBitmapData(platform::display::BitmapDataPtr bitmap);
    // A new entity of this class at (x, y), or centred on it; not inserted anywhere.
    std::shared_ptr<Entity> createEntity(int x, int y, bool center);

    // Loading.
    void loadAssets() override { loadAssets(false); }
    void loadAssets(bool force);
    void animationLoadHandler(server::RESTClientEvent& event);
    void animationLoadFailure(server::RESTClientEvent& event);
    void loadPngs();
    void pngLoadHandler(platform::events::Event& event);
    void loadBehaviors() override;
    void behaviorLoadHandler(server::RESTClientEvent& event);
    void behaviorLoadFailed(server::RESTClientEvent& event);
    void checkLoadStatus();
    // The sheet's path on the asset host for a game of `authorId` with id `gameId`.
    std::string spriteSheetPath(int authorId, int gameId) const;
    void checkVersion();
    void onVersionCheck(server::RESTClientEvent& event);
    void reload();
    void onReload(server::RESTClientEvent& event);

    void cleanup() override;
    std::string toString() const override;

    // Mailbox nodes of the class's graph, for the message registry.
    std::vector<const util::IMailbox*> get_mailboxes() const override;

    // Settings (IEntityClass holds the physics and layer fields the renderer reads).
    int parentId = 0;
    bool collides = true;
    bool solid = true;
    double linearDamping = 0;
    std::optional<std::string> forward = std::string("right");
    bool networkEnabled = false;
    bool dynamicRender = false;
    std::optional<std::string> persistence = PERSIST_NONE;
    bool bgGlobalLayer = false;
    bool hasAnimations = false;
    int version = 0;
    bool behaviorsDirty = false;
    LoadInfo loadInfo;
    std::shared_ptr<platform::display::Tileset> tileset;
    // Null once cleaned up.
    std::optional<std::map<int, int>> collisionClassTargets = std::map<int, int>{};
    std::optional<std::map<int, int>> collisionEntityTargets = std::map<int, int>{};

    std::shared_ptr<assets::AssetLoader> loader;
    std::shared_ptr<server::RESTClient> assetRestClient;
    std::shared_ptr<server::RESTClient> behaviorRestClient;
    std::shared_ptr<server::RESTClient> versionRestClient;
    std::shared_ptr<server::RESTClient> reloadRestClient;

private:
    void init();
    void dispatchClassEvent(const std::string& type);
    // The parent chain from the parent upwards. updateParent keeps the tree free of loops; the walk is bounded
    // all the same, so a loop made some other way ends it instead of hanging.
    template <typename F> void forEachAncestor(F&& f) const;

    std::shared_ptr<assets::Image> _image;
    std::weak_ptr<EntityClass> _parent;
    EntityClass* _parentRaw = nullptr;
    std::optional<std::vector<std::weak_ptr<EntityClass>>> _children;
    std::string _name;
    int _gameLayer = 1;
    bool _moves = false;
    bool _physicsRotEnabled = false;
    int _cols = 1;
    int _rows = 1;
    int _replicationPolicy = 0;
    int _id = 0;
    bool _nameRegistered = false;
    // After cleanup the class has no trigger or mailbox lists: its entities must not run it any more.
    bool _released = false;
};

using EntityClassPtr = std::shared_ptr<EntityClass>;

} // namespace core
