/*
 * Implements the core, game and server interfaces with fixed answers and a few public fields, so
 * that multiplayer code can run without physics, rendering or a connection. A test sets fields
 * such as pos, policy, level or levelPeers and the getters hand them out; the effects are read
 * back from applied, velocity and sent. Constructing a NetWorld makes it the current world, and
 * its level is null until the test assigns one. Entities refer to their class by raw pointer, so
 * the class has to outlive them.
 */
#pragma once
// Small stand-ins for the multiplayer tests: an entity with an id, a world with a current level of a given id,
// and a multiplayer controller that records what it was asked to send.

#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "core/IEntityLevel.h"
#include "core/IPhysics.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "platform/serial/Serializer.h"
#include "server/IMultiplayerController.h"
#include "server/PeerMsg.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nettest {

// A body that reports what the test sets and records the states applied to it.
class NetBody : public core::IPhysics {
public:
    NetBody(double px, double py) : pos(px, py) { }
    void updateImageContainer(platform::display::DisplayObject&) override { }
    int get_rot() override { return rot; }
    int set_rot(int v) override { return rot = v; }
    // Changes the position only: velocity stays and applied is not counted up, so a test can tell
    // a move from an applied state.
    void moveTo(double px, double py, bool) override { pos = math::Vector2D(px, py); }
    void updateNetworkError() override { }
    bool hasNetworkError() override { return false; }
    void applyState(double px, double py, int r, double vx, double vy) override
    {
        // Counts every call, including one that changes nothing.
        ++applied;
        pos = math::Vector2D(px, py);
        // A rotation of 0 leaves the old one in place. With rot at 90, applyState(1, 2, 0, 3, 4)
        // moves the body to (1, 2) with velocity (3, 4) and keeps 90.
        if (r != 0) rot = r;
        velocity = math::Vector2D(vx, vy);
    }
    const math::Vector2D& get_pos() override { return pos; }
    // Both position getters return a reference to the same field, so a reference held across a
    // move shows the new position.
    const math::Vector2D& get_fastPos() override { return pos; }
    bool scale(double, double) override { return false; }
    bool get_sleeping() override { return sleeping; }
    void applyForce(double, double) override { }
    void applyImpulse(double, double) override { }
    bool set_bullet(bool v) override { return v; }
    void getLinearVelocity(math::Vector2D& out) override { out = velocity; }
    double set_velocityX(double v) override { return velocity.x = v; }
    double set_velocityY(double v) override { return velocity.y = v; }
    void reset() override { }
    // Echoes its argument without storing it; get_active still answers true after
    // set_active(false).
    bool set_active(bool v) override { return v; }
    bool get_active() override { return true; }
    void cleanup() override { }

    math::Vector2D pos;
    math::Vector2D velocity;
    int rot = 0;
    // Changed by the test alone; no method here puts the body to sleep or wakes it.
    bool sleeping = false;
    int applied = 0;
};

// An entity class of a given replication policy.
class NetClass : public core::IEntityClass {
public:
    explicit NetClass(int policy, int classId = 9) : policy(policy), classId(classId) { }
    int get_id() const override { return classId; }
    core::IEntityClass* get_parent() const override { return nullptr; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    // False for every id, its own included.
    bool inheritsFrom(int) const override { return false; }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return 1; }
    int get_rows() const override { return 1; }
    bool get_moves() const override { return true; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { }
    int get_replicationPolicy() const override { return policy; }
    std::string get_name() const override { return "NetClass"; }
    int policy;
    int classId;
};

// Carries no more than an id and a class. The class is not owned and is null unless given, in
// which case get_entityClass() returns null too.
class NetEntity : public core::IEntity {
public:
    explicit NetEntity(int entityId, core::IEntityClass* cls = nullptr) : _id(entityId), _class(cls) { }
    int get_id() const override { return _id; }
    int set_id(int v) override { return _id = v; }
    std::optional<std::string> get_name() const override { return std::nullopt; }
    core::IEntityClass* get_entityClass() const override { return _class; }
    std::string toString() const override { return "[NetEntity " + std::to_string(_id) + "]"; }
    std::shared_ptr<assets::Image> get_image() const override { return nullptr; }
    core::IEntity* get_attachedTo() const override { return nullptr; }
    core::IParticle* get_particle() const override { return nullptr; }
    math::Vector2D get_origin() override { return {}; }
    math::Vector2D get_fastOrigin() override { return {}; }
    void preRender() override { }

private:
    int _id;
    core::IEntityClass* _class;
};

// One object stands for the level on both sides, as the world's current level and as the level its
// entities see. Layers, simulator, render surface and message registry are null, so only code that
// does without them can run on it.
class NetLevel : public game::ILevel, public core::IEntityLevel {
public:
    explicit NetLevel(int levelId) : id(levelId) { }
    std::shared_ptr<platform::display::Sprite> get_bgLayer() const override { return nullptr; }
    const EntityMap& get_bgEntities() const override { return _none; }
    const EntityMap& get_uiEntities() const override { return _none; }
    std::shared_ptr<sim::ISim> get_simulator() const override { return nullptr; }
    int get_id() const override { return id; }
    render::IRenderSurface* get_renderSurface() override { return nullptr; }
    util::MessageRegistry* get_messageRegistry() override { return nullptr; }
    platform::display::DisplayObjectContainer* get_uiLayer() override { return nullptr; }
    void makeSmartObject(const std::shared_ptr<core::Entity>&) override { }
    void handleDynamic(const std::shared_ptr<core::Entity>&) override { }
    void insertEmitter(const std::shared_ptr<core::ParticleEmitter>&) override { }
    void removeEmitter(core::ParticleEmitter*) override { }

    int id;

private:
    // Never filled. Both entity getters return a reference to this one map, valid as long as the
    // level lives.
    EntityMap _none;
};

// One message the recording controller was asked to send.
struct Sent {
    server::PeerMsg msg;
    bool flag;
    // Empty for a broadcast, the receiver's id for a message to a single peer.
    std::optional<std::string> peer;
};

// Broadcasts and single sends go into one list in the order of the calls, so a test can check
// their sequence. sendEvent and disconnect leave no trace.
class RecordingController : public server::IMultiplayerController {
public:
    void sendEvent(int, int) override { }
    void disconnect() override { }
    void broadcast(const server::PeerMsg& msg, bool flag) override { sent.push_back({msg, flag, std::nullopt}); }
    void send(const server::PeerMsg& msg, bool flag, const std::string& peer) override
    {
        sent.push_back({msg, flag, peer});
    }
    std::vector<std::string> levelPeerIds() const override { return levelPeers; }
    platform::serial::ObjectIds& objectIds() override { return ids; }
    std::vector<Sent> sent;
    // Filled in by the test; disconnect() does not empty it.
    std::vector<std::string> levelPeers;
    // The controller's own table, separate from any other ObjectIds a test holds.
    platform::serial::ObjectIds ids;
};

// A world that is the current one while it lives.
class NetWorld : public game::IWorld {
public:
    // Registers its own address as the current world, so the object has to stay where it was
    // built.
    NetWorld() { set_current(this); }
    // Null until a test assigns level; the caller gets a plain pointer and no share in the
    // ownership.
    game::ILevel* get_level() const override { return level.get(); }
    int get_viewWidth() const override { return 960; }
    int get_viewHeight() const override { return 640; }
    std::shared_ptr<NetLevel> level;
};

} // namespace nettest
