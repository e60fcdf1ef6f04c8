#pragma once
// Stand-ins for the entity side's neighbours: a world and level that record what entities ask of them, a
// physics world and body objects that keep their state in plain fields, and a render surface that records
// inserts and removals. Each test owns its own.

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/IEntityLevel.h"
#include "core/IEntityWorld.h"
#include "core/IParticle.h"
#include "core/IPhysics.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "model/User.h"
#include "render/IRenderSurface.h"
#include "render/SceneGraph.h"
#include "sim/ISim.h"
#include "util/MessageRegistry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

// Nothing is integrated over time here. A move takes effect at once, while forces and velocity
// setters leave no trace in the fields.
class FakePhysics : public core::IPhysics {
public:
    FakePhysics(int x, int y) : pos(x, y), fastPos(x, y) { }
    void updateImageContainer(platform::display::DisplayObject&) override { }
    int get_rot() override { return rot; }
    int set_rot(int v) override
    {
        // Repeated values are logged too, so a test can count the calls. reset() writes rot
        // directly and therefore adds no entry.
        rotHistory.push_back(v);
        return rot = v;
    }
    void moveTo(double x, double y, bool) override
    {
        // Both positions change together, so a reader of either one sees the move immediately. The
        // third argument has no effect.
        pos = math::Vector2D(x, y);
        fastPos = pos;
    }
    void updateNetworkError() override { }
    // networkError is inherited, so a test sets it directly on the object. A non-zero value on one
    // axis is enough.
    bool hasNetworkError() override { return networkError.x != 0 || networkError.y != 0; }
    void applyState(double, double, int, double, double) override { }
    const math::Vector2D& get_pos() override { return pos; }
    const math::Vector2D& get_fastPos() override { return fastPos; }
    bool scale(double sx, double sy) override
    {
        // Holds the last factors alone, and pos is left as it was. The starting value 0, 0 means
        // scale() has not been called, unless it was called with zeros.
        scaled = {sx, sy};
        return true;
    }
    bool get_sleeping() override { return sleeping; }
    void applyForce(double, double) override { }
    void applyImpulse(double ix, double iy) override { impulse = {ix, iy}; }
    bool set_bullet(bool v) override { return bullet = v; }
    // Reports zero even after applyImpulse or a velocity setter, so tests read impulse instead of
    // a speed.
    void getLinearVelocity(math::Vector2D& out) override { out = math::Vector2D(); }
    double set_velocityX(double v) override { return v; }
    double set_velocityY(double v) override { return v; }
    void reset() override
    {
        // Without an initial position the body stays where it is and just the rotation goes back
        // to 0.
        if (initialPosition) moveTo(initialPosition->x, initialPosition->y, true);
        rot = 0;
    }
    bool set_active(bool v) override { return active = v; }
    bool get_active() override { return active; }
    void cleanup() override { cleaned = true; }

    math::Vector2D pos, fastPos;
    int rot = 0;
    std::vector<int> rotHistory;
    bool sleeping = false;
    bool active = true;
    bool bullet = false;
    bool cleaned = false;
    std::pair<double, double> scaled{0, 0};
    std::pair<double, double> impulse{0, 0};
};

struct BodyAdd {
    int entityId;
    bool collides;
    bool solid;
};

class FakeSim : public sim::ISim {
public:
    void addParticle(const std::shared_ptr<core::IParticle>& particle, bool collides, bool solid) override
    {
        // A null particle, or one without an entity, is still recorded, under entity id 0, so the
        // number of calls stays right.
        particles.push_back(
            {particle && particle->get_entity() ? particle->get_entity()->get_id() : 0, collides, solid});
    }
    void addBody(const std::shared_ptr<core::IEntity>& entity, bool collides, bool solid) override
    {
        // The entity is dereferenced without a check, so it must not be null, unlike the particle
        // above.
        added.push_back({entity->get_id(), collides, solid});
    }
    std::shared_ptr<core::IEntity> raycast(const math::Vector2D&, const math::Vector2D&, int) override
    {
        return nullptr;
    }
    std::shared_ptr<core::IEntity> raycast2(const math::Vector2D&, const math::Vector2D&, int, int, int) override
    {
        return nullptr;
    }
    void cleanup() override { }
    // Stores the raw pointer without owning or freeing it. Compare it by address, as the body may
    // be gone by the time a test looks.
    void destroyPhysics(core::IPhysics* physics) override { destroyed.push_back(physics); }
    void update() override { }
    void render() override { }

    std::vector<BodyAdd> added;
    std::vector<BodyAdd> particles;
    std::vector<core::IPhysics*> destroyed;
};

// Inserts and removes share one vector of these, so their relative order can be checked as well as
// their number.
struct SurfaceCall {
    std::string op;
    std::string entity;
    int map;
    bool tileOnly;
};

class FakeSurface : public render::IRenderSurface {
public:
    bool set_spriteMode(bool value) override { return value; }
    int getRectangleIndex(int, int, int, int) override { return -1; }
    void resize() override { }
    void insert(core::IEntity& entity, int mapType, bool tileOnly) override
    {
        calls.push_back({"insert", entity.get_name().value_or(""), mapType, tileOnly});
    }
    void remove(core::IEntity& entity, int mapType, bool tileOnly) override
    {
        calls.push_back({"remove", entity.get_name().value_or(""), mapType, tileOnly});
    }
    void render() override { }
    void setMaskEnabled(bool) override { }
    void bgDirty() override { }
    void cleanup() override { }
    render::SceneGraph& get_sceneGraph() override { return sceneGraph; }
    const std::vector<std::shared_ptr<platform::display::Sprite>>& get_spriteLayers() const override { return layers; }
    math::Vector2D& get_scroll() override { return scroll; }
    math::Vector2D& get_bgScroll() override { return bgScroll; }
    int get_parallax() const override { return 0; }
    void set_parallax(int) override { }
    bool get_repeatBG() const override { return false; }
    void set_repeatBG(bool) override { }

    std::vector<SurfaceCall> calls;
    render::SceneGraph sceneGraph;
    std::vector<std::shared_ptr<platform::display::Sprite>> layers;
    math::Vector2D scroll, bgScroll;
};

class FakeLevel : public game::ILevel, public core::IEntityLevel {
public:
    std::shared_ptr<platform::display::Sprite> get_bgLayer() const override { return nullptr; }
    const EntityMap& get_bgEntities() const override { return bg; }
    const EntityMap& get_uiEntities() const override { return ui; }
    std::shared_ptr<sim::ISim> get_simulator() const override { return sim; }
    int get_id() const override { return id; }
    // The surface and registry are members, so the pointers handed out are valid just as long as
    // this level lives.
    render::IRenderSurface* get_renderSurface() override { return &surface; }
    util::MessageRegistry* get_messageRegistry() override { return &registry; }
    platform::display::DisplayObjectContainer* get_uiLayer() override { return nullptr; }
    // smart and dynamic hold weak pointers, so being recorded does not keep an entity alive.
    // Emitters are held by shared pointers and stay until removed.
    void makeSmartObject(const std::shared_ptr<core::Entity>& e) override { smart.push_back(e); }
    void handleDynamic(const std::shared_ptr<core::Entity>& e) override { dynamic.push_back(e); }
    void insertEmitter(const std::shared_ptr<core::ParticleEmitter>& e) override { emitters.push_back(e); }
    void removeEmitter(core::ParticleEmitter* e) override
    {
        for (auto it = emitters.begin(); it != emitters.end(); ++it)
            if (it->get() == e) {
                // Erasing invalidates the iterator, so the loop has to end here. An emitter that
                // is not in the list is ignored.
                emitters.erase(it);
                return;
            }
    }

    // Differs from 0, which is the level id the tests expect on an entity made while the world has
    // no level.
    int id = 77;
    EntityMap bg, ui;
    std::shared_ptr<FakeSim> sim = std::make_shared<FakeSim>();
    FakeSurface surface;
    util::MessageRegistry registry;
    std::vector<std::weak_ptr<core::Entity>> smart, dynamic;
    std::vector<std::shared_ptr<core::ParticleEmitter>> emitters;
};

class FakeWorld : public game::IWorld, public core::IEntityWorld {
public:
    FakeWorld()
    {
        user = std::make_shared<model::User>();
        set_current(this);
    }
    // Null until a test assigns level, which lets the same fake stand for a world without one.
    game::ILevel* get_level() const override { return level.get(); }
    int get_viewWidth() const override { return 640; }
    int get_viewHeight() const override { return 384; }
    int get_quarvelVersion() const override { return quarvelVersion; }
    std::shared_ptr<core::EntityClass> classById(int id) const override
    {
        // Uses find, because operator[] would insert an empty entry for an unknown id and cannot
        // be called in a const method.
        auto it = classes.find(id);
        return it == classes.end() ? nullptr : it->second;
    }

    std::unique_ptr<FakeLevel> level;
    int quarvelVersion = 2;
    std::map<int, std::shared_ptr<core::EntityClass>> classes;
};

// Bodies made by entities come from here while a test runs; each one is kept for inspection.
struct BodyMaker {
    BodyMaker()
    {
        // The factory captures this object, so a BodyMaker must not be copied or moved while it is
        // installed.
        core::Entity::bodyFactory = [this](int x, int y) {
            auto b = std::make_shared<FakePhysics>(x, y);
            made.push_back(b);
            return b;
        };
    }
    // Clears the factory instead of restoring an earlier one, so use one BodyMaker at a time.
    ~BodyMaker() { core::Entity::bodyFactory = nullptr; }
    std::vector<std::shared_ptr<FakePhysics>> made;
};

} // namespace coretest
