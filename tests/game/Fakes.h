/*
 * Doubles that hold their state in public fields and count many of the calls they receive, so a
 * test sets up a case by writing fields and checks it by reading them. A class is filled from a
 * record or by named(), and its behavior load is answered with a "complete" event. An entity
 * shares ownership of its class until cleanup() lets go of it. Both make() functions list their
 * objects in static vectors, which have to be cleared between tests.
 */
#pragma once
// Entity classes and entities for the world and level tests, standing in for the concrete classes of the
// entity package: the class reads the record keys the world relies on and answers its loads when told to
// (at once, like a packaged reply, or later); the entity records what the level asks of it.

#include "assets/Image.h"
#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "game/ILevel.h"
#include "platform/display/BitmapData.h"
#include "platform/events/EventDispatcher.h"
#include "platform/runtime/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gametest {

using JsonValue = platform::runtime::Json::Value;
using platform::runtime::Json;

class FakeClass : public platform::events::EventDispatcher, public core::IEntityClass {
public:
    // How loadBehaviors answers: at once (a packaged reply), or only when complete() is called.
    static inline bool answerAtOnce = true;
    // Every class made since the last reset, in order.
    static inline std::vector<std::weak_ptr<FakeClass>> made;

    // Layer 0 sets the background flag and layer 2 the inherited uiGlobalLayer; with other values,
    // such as the default 1, both are off.
    static std::shared_ptr<FakeClass> make(int layer = 1)
    {
        auto c = std::make_shared<FakeClass>();
        c->bg = layer == 0;
        c->uiGlobalLayer = layer == 2;
        c->image = assets::Image::create(platform::display::BitmapData::create(32, 32, true, 0xFF3366CC));
        // The list holds weak pointers and keeps no class alive, so lock an entry and check it
        // before use.
        made.push_back(c);
        return c;
    }
    static std::shared_ptr<FakeClass> named(int id, const std::string& name, int layer = 1)
    {
        auto c = make(layer);
        c->id = id;
        c->name = name;
        return c;
    }

    int get_id() const override { return id; }
    int set_id(int v) override { return id = v; }
    std::string get_name() const override { return name; }
    IEntityClass* get_parent() const override { return parent; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    // The walk starts at the parent, so a class does not inherit from itself: with 3 under 2 under
    // 1, class 3 answers true for 1 and false for 3. It ends because updateParent refuses loops; a
    // parent written straight into the field skips that check.
    bool inheritsFrom(int otherId) const override
    {
        for (auto* p = parent; p; p = p->get_parent())
            if (p->get_id() == otherId) return true;
        return false;
    }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return cols; }
    int get_rows() const override { return rows; }
    bool get_moves() const override { return moves; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { }
    std::string toString() const override { return "[EntityClass '" + name + "' id:" + std::to_string(id) + "]"; }

    bool get_bgGlobalLayer() const override { return bg; }
    std::optional<std::string> get_persistence() const override { return persistence; }
    void set_persistence(const std::optional<std::string>& v) override { persistence = v; }
    int get_parentId() const override { return parentId; }
    void updateParent(IEntityClass* p) override
    {
        // A parent chain that comes back to this class is refused, as the concrete class does.
        for (auto* a = p; a; a = a->get_parent())
            if (a == this) {
                // Say A is B's parent and A is given B: the walk goes from B to A, which is this
                // class, so the new parent becomes null.
                p = nullptr;
                break;
            }
        // A refused parent also drops the link held before, and parentId falls to 0 with it.
        parent = p;
        parentId = p ? p->get_id() : 0;
    }
    // Reads the parent's id only; the parent pointer stays as it was until updateParent is called.
    void unmarshallFromJSON(const JsonValue& r) override
    {
        id = Json::readInt(r, "id");
        name = Json::readString(r, "name");
        moves = Json::readBool(r, "moves");
        bg = Json::readBool(r, "bg");
        uiGlobalLayer = Json::readBool(r, "ui");
        // Unlike the numbers around it, this field keeps its earlier value when the key is absent
        // or not a string.
        if (const JsonValue* p = Json::find(r, "persistence"); p && p->is_string()) persistence = p->get<std::string>();
        parentId = Json::readInt(r, "parent");
        replication = Json::readInt(r, "replication_policy");
        behaviors = Json::readInt(r, "behaviors_count") > 0;
        // A size of 0 or less becomes 1, so a class covers at least one cell; 3 stays 3.
        cols = std::max(1, Json::readInt(r, "cols"));
        rows = std::max(1, Json::readInt(r, "rows"));
        // The picture is only taken away here: a later record without this key does not bring it
        // back.
        if (Json::readBool(r, "no_image")) image = nullptr;
    }
    void loadAssets() override { ++assetLoads; }
    // With answerAtOnce set, the event goes out before this call returns, so a listener has to be
    // added first.
    void loadBehaviors() override
    {
        ++behaviorLoads;
        if (answerAtOnce) complete();
    }
    // Does not check that a load is waiting: two calls send two events. The event lives on the
    // stack, so a listener must not keep a pointer to it.
    void complete()
    {
        platform::events::Event done("complete");
        dispatchEvent(done);
    }
    std::shared_ptr<assets::Image> get_image() const override { return image; }
    int get_replicationPolicy() const override { return replication; }
    bool hasBehaviorComponent() const override { return behaviors; }
    bool get_networkEnabled() const override { return network; }
    void refreshUI(game::ILevel&) override { ++uiRefreshes; }
    void removeUI() override { ++uiRemovals; }
    void reset() override { ++resets; }
    void cleanup() override { ++cleanups; }

    int id = 0;
    std::string name;
    bool bg = false;
    bool moves = false;
    bool behaviors = false;
    bool network = false;
    int cols = 1, rows = 1;
    int replication = 0;
    std::optional<std::string> persistence;
    int parentId = 0;
    // Not owned: the parent has to live as long as this class can still be asked about its
    // ancestors.
    IEntityClass* parent = nullptr;
    std::shared_ptr<assets::Image> image;
    int assetLoads = 0, behaviorLoads = 0, uiRefreshes = 0, uiRemovals = 0, resets = 0, cleanups = 0;
};

class FakeEntity : public core::IEntity {
public:
    // Keeps counting when the list is cleared, so a key's value depends on what ran before. As
    // text, k10 sorts before k9.
    static inline int nextKey = 1;
    // Every entity made since the last reset, in order.
    static inline std::vector<std::weak_ptr<FakeEntity>> made;

    // Takes pixels and derives the cell by whole-number division by 32, whatever size the grid
    // has: x = 70 gives cell 2, and x = -10 gives 0, since the division rounds toward zero.
    static std::shared_ptr<FakeEntity> make(std::shared_ptr<core::IEntityClass> c, int x, int y, int levelId)
    {
        auto e = std::make_shared<FakeEntity>();
        e->entityClass = std::move(c);
        e->displayPos = {double(x), double(y)};
        int size = 32;
        e->gridPos = {double(x / size), double(y / size)};
        e->levelId = levelId;
        e->key = "k" + std::to_string(nextKey++);
        made.push_back(e);
        return e;
    }

    int get_id() const override { return id; }
    int set_id(int v) override { return id = v; }
    std::optional<std::string> get_name() const override { return name; }
    void set_name(const std::optional<std::string>& v) override { name = v; }
    core::IEntityClass* get_entityClass() const override { return entityClass.get(); }
    std::string toString() const override { return "[Entity " + name.value_or("") + " id:" + std::to_string(id) + "]"; }
    std::shared_ptr<assets::Image> get_image() const override { return nullptr; }
    core::IEntity* get_attachedTo() const override { return attachedTo; }
    core::IParticle* get_particle() const override { return nullptr; }
    math::Vector2D get_origin() override { return displayPos; }
    math::Vector2D get_fastOrigin() override { return displayPos; }
    void preRender() override { ++preRenders; }
    std::string get_key() const override { return key; }
    int get_levelId() const override { return levelId; }
    void think(double t) override
    {
        ++thinks;
        if (onThink) onThink(t);
    }
    void reset() override { ++resets; }
    bool get_canReset() const override { return canReset; }
    void detachAll() override { ++detaches; }
    void rebuildPhysics(sim::ISim&) override { ++bodies; }
    void updateInitialScale(double sx, double sy) override { initialScale = {sx, sy}, ++scaled; }
    void destroy() override { ++destroys; }
    // As the entity does: a persistent entity keeps its class, since Level::globals keeps the entity.
    void cleanup() override
    {
        // Counted even when the class is kept. A class without a persistence reads as "none" and
        // is released; a second call then finds no class and only adds to the count.
        ++cleanups;
        if (entityClass && entityClass->get_persistence().value_or("none") != "none") return;
        entityClass.reset();
    }

    std::shared_ptr<core::IEntityClass> entityClass;
    int id = 0;
    std::optional<std::string> name;
    std::string key;
    int levelId = 0;
    core::IEntity* attachedTo = nullptr;
    bool canReset = true;
    std::function<void(double)> onThink;
    int preRenders = 0, thinks = 0, resets = 0, detaches = 0, bodies = 0, scaled = 0, destroys = 0, cleanups = 0;
};

} // namespace gametest
