#pragma once
// One placed object of a game: where it is, how it is drawn (its own copy of the class's image and one tile),
// its body, the frame's collisions, its mailbox and its attachments. Owned by what holds it in the game (its
// level, the persistent map, its attacher, its particle record); `entityClass` is strong (an entity made
// without a class owns the class it makes), every other link to an entity is a back-link that never owns.
// It listens on its class under its own identity, so it is built in two phases (create).

#include "core/EntityClass.h"
#include "core/IEntity.h"
#include "platform/events/EventDispatcher.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace logic {
struct NodeStates;
}
namespace platform::display {
class Sprite;
}
namespace server {
class RESTClientEvent;
}

namespace core {

class Particle;

class Entity final : public platform::events::EventDispatcher, public IEntity {
public:
    // Cells added to saved positions of games stored before format 2.
    static inline int legacyOffsetX = 10;
    static inline int legacyOffsetY = 5;
    // The number of the next default name ("Object " + number).
    static inline int nameCount = 1;
    // When set, makes the body objects of rebuildPhysics and of particles instead of the physics world's own
    // (tests stand in bodies that keep their state in plain fields).
    static inline std::function<std::shared_ptr<IPhysics>(int x, int y)> bodyFactory;
    // A new body object at a pixel position.
    static std::shared_ptr<IPhysics> makeBody(int x, int y);

    // The entity of class `c` (null: a new class over the image's bitmap in the editor's layer, owned by the
    // entity) at (x, y) with its image `img`, made in level `levelId`.
    static std::shared_ptr<Entity> create(std::shared_ptr<EntityClass> c, int x, int y,
                                          std::shared_ptr<assets::Image> img, int levelId);
    explicit Entity(int levelId);
    ~Entity() override;

    // ---- identity ----
    int get_id() const override { return _id; }
    int set_id(int v) override { return _id = v; }
    std::optional<std::string> get_name() const override { return name; }
    void set_name(const std::optional<std::string>& v) override { name = v.value_or(""); }
    std::string get_key() const override { return key; }
    int get_levelId() const override { return _levelId; }
    // Never reused in a run: what per-entity state elsewhere may be keyed by instead of an address.
    std::uint64_t get_serial() const { return _serial; }
    EntityClass* get_entityClass() const override { return _entityClass.get(); }
    const std::shared_ptr<EntityClass>& get_entityClassPtr() const { return _entityClass; }
    std::shared_ptr<assets::Image> get_image() const override { return _image; }
    std::shared_ptr<assets::Image> set_image(std::shared_ptr<assets::Image> img);
    IEntity* get_attachedTo() const override { return attachedTo.lock().get(); }
    IParticle* get_particle() const override;
    bool get_isPawn() const;
    bool isAttachment() const { return !attachedTo.expired(); }
    std::string toString() const override;

    // ---- frame and drawn state ----
    void think(double t) override;
    void thinkHeld(const std::shared_ptr<IEntity>& self, double t) override;
    void preRender() override;
    void setDisplayPos(int x, int y);
    std::string hash(int x, int y);
    math::Vector2D get_origin() override;
    math::Vector2D get_fastOrigin() override;
    int rotate(int angle, bool relative, bool rotateImage);
    int get_rot() const;
    void updateInitialScale(double sx, double sy) override;
    std::shared_ptr<platform::display::Sprite> get_mouseTarget();
    void updateMouseTarget();
    void updateSceneGraph();
    void cacheXform() { xformDirty = false; }
    // Per-entity extras of node types, made on first use; owned by the entity.
    logic::NodeStates& get_nodeStates();

    // ---- messages ----
    void sendMessage(const std::string& msg, int value) { mailbox[msg] = value; }
    bool hasMessage(const std::string& msg) const { return mailbox.count(msg) != 0; }
    int fetchMessage(const std::string& msg);

    // ---- collisions ----
    void collide(const std::shared_ptr<Entity>& other, int side);
    // An entity released since the collision counts as no collision.
    bool collidedWith(int id) const;
    std::shared_ptr<Entity> collidedWithClass(int classId) const;
    void clearCollisions()
    {
        if (hasCollisions) forgetCollisions();
    }
    std::shared_ptr<Entity> get_lastCollision() const { return lastCollision.lock(); }

    // ---- attachments ----
    void attach(const std::shared_ptr<Entity>& e);
    void detach(const std::shared_ptr<Entity>& e);
    void detachAll() override;

    // ---- body, reset, release, saving ----
    bool hasPhysics() const;
    void rebuildPhysics(sim::ISim& sim) override;
    void updateRotationOffset();
    bool set_physicsActive(bool active);
    bool get_canReset() const override;
    void reset() override { reset(true); }
    void reset(bool full);
    void cleanup() override;
    void save();
    void destroy() override;
    void saveHandler(server::RESTClientEvent& event);

    // ---- the class's news ----
    void onBehaviorsAdded(platform::events::Event& event);
    void onPhysicsChanged(platform::events::Event& event);
    void onGameLayerRemoved(platform::events::Event& event);
    void onGameLayerAdded(platform::events::Event& event);
    void onBitmapChanged(platform::events::Event& event);
    void onBitmapBoundsChanged(platform::events::Event& event);

private:
    // What every frame reads, kept together ahead of the rest.
    std::shared_ptr<EntityClass> _entityClass;
    std::shared_ptr<assets::Image> _image;
    std::shared_ptr<platform::display::Sprite> _mouseTarget;
    math::Vector2D _origin;

public:
    math::Vector2D currentScale{1, 1};
    bool xformDirty = false;
    bool wasAnimating = false;
    bool hasCollisions = false;
    bool rotateImage = true;
    std::vector<std::shared_ptr<Entity>> attachments;
    std::weak_ptr<Particle> particle;
    std::weak_ptr<Entity> attachedTo;
    bool canReset = false;
    platform::display::BitmapDataPtr imageXform;
    platform::geom::ColorTransform colorXform;
    std::optional<platform::geom::Rectangle> imageRect;
    // Unit vector of the facing direction.
    math::Vector2D forward{1, 0};
    // The frame's collisions by the other entity's id, and by its class id and every ancestor's.
    std::unordered_map<int, std::weak_ptr<Entity>> collisions;
    std::unordered_map<int, int> ordinals;
    std::unordered_map<int, std::weak_ptr<Entity>> classes;
    std::weak_ptr<Entity> lastCollision;
    // The same record as an IParticle, set with `particle` by the particle system.
    IParticle* _particleRaw = nullptr;
    std::string key;
    std::map<std::string, int> mailbox;
    bool rotateWithAttacher = false;
    std::string name;
    platform::geom::Matrix matrix;
    // The body rotation think last applied, degrees.
    int _prevRotation = 0;

private:
    void init(std::shared_ptr<EntityClass> c, int x, int y, std::shared_ptr<assets::Image> img);
    void listenOnClass();
    void unlistenOnClass();
    // The render-surface set of an entity of this class: 0 background, 2 UI, 1 otherwise.
    static int mapOf(const EntityClass* c, bool uiCounts);
    void detachSteps(const std::shared_ptr<Entity>& e);
    std::shared_ptr<Entity> self() { return std::static_pointer_cast<Entity>(shared_from_this()); }
    void forgetCollisions();
    // Gives every trigger of the class its per-entity reset, once each, even when a reset changes the list.
    void resetTriggers(EntityClass& cls);
    // The body's place for an entity its body moves, else the picture's centre over displayPos (kept in _origin).
    // Always inline: the pre-render of every entity asks it each frame, and the call cost as much as its body.
    [[gnu::always_inline]] inline math::Vector2D origin();

    std::unique_ptr<logic::NodeStates> _nodeStates;
    int _id = 0;
    std::optional<std::string> _hash;
    int _levelId = 0;
    std::uint64_t _serial = 0;
    // The image whose bounds listener this entity holds (the class's image at construction).
    std::weak_ptr<assets::Image> _boundsSource;
    bool _listening = false;
};

using EntityPtr = std::shared_ptr<Entity>;

} // namespace core
