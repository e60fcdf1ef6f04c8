/*
 * Carries one placed game object from creation to release: its place, its tile, its body, its
 * contacts and its attached entities. Creation binds it to a class and an image and subscribes it
 * to the class's events, whose handlers then rebuild the body or refresh the tile while the entity
 * lives. Each frame thinkHeld runs the class's logic, moves and thinks the attachments, drops the
 * frame's collisions, copies the body's state back and ends in preRender, which writes the tile.
 * Logic may release the entity in the middle of a call, so longer methods hold a shared pointer to
 * it and test `_entityClass` again, because cleanup empties that field. Adding and removing
 * attachments mirror each other step by step, and resetting can rebuild the body before it
 * restores triggers, mailboxes and scale.
 */
#include "core/Entity.h"

#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/Image.h"
#include "core/GameAccess.h"
#include "core/IEntityLevel.h"
#include "core/IEntityWorld.h"
#include "core/Perms.h"
#include "events/DespawnEvent.h"
#include "events/EntityClassEvent.h"
#include "events/SpawnEvent.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "logic/Delivery.h"
#include "logic/Node.h"
#include "logic/NodeStates.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tile.h"
#include "platform/display/Tileset.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/Random.h"
#include "render/IRenderSurface.h"
#include "render/SceneGraph.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "sim/CollisionListenerRegistry.h"
#include "sim/ISim.h"
#include "sim/NapePhysics.h"
#include "util/MessageRegistry.h"
#include "util/NetworkRegistry.h"
#include "util/ReplicationPolicy.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace core {

namespace {

using platform::runtime::NumberFormat;

// Truncation toward zero; values out of the int range (and NaN) take the saturating conversion.
inline int truncated(double v)
{
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined behaviour. NaN fails both comparisons and so takes the other branch.
    return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : NumberFormat::toInt(v);
}

// Counting starts at 1, so the field's default of 0 is never the serial of a constructed entity.
std::uint64_t nextEntitySerial()
{
    static std::uint64_t serial = 0;
    return ++serial;
}

// Degrees for a class's facing word. "down" is 90, which rotate turns into a forward vector of
// about (0, 1); an unset or unknown word gives 0, the same as facing right.
int forwardAngle(const std::optional<std::string>& forward)
{
    if (!forward) return 0;
    if (*forward == "down") return 90;
    if (*forward == "left") return 180;
    if (*forward == "up") return 270;
    return 0;
}

} // namespace

std::shared_ptr<Entity> Entity::create(std::shared_ptr<EntityClass> c, int x, int y, std::shared_ptr<assets::Image> img,
                                       int levelId)
{
    // The shared pointer exists before init runs, so shared_from_this works by the time listeners
    // are registered. Inside the constructor it would not yet.
    auto e = std::make_shared<Entity>(levelId);
    e->init(std::move(c), x, y, std::move(img));
    return e;
}

Entity::Entity(int levelId) : _levelId(levelId), _serial(nextEntitySerial()) { }

Entity::~Entity()
{
    // The image is shared and may outlive the entity, so its back-link is cleared here. The
    // comparison leaves the link alone when the image already points at another entity.
    if (_image && _image->entity == this) _image->entity = nullptr;
}

void Entity::init(std::shared_ptr<EntityClass> c, int x, int y, std::shared_ptr<assets::Image> img)
{
    if (!c) {
        platform::display::BitmapDataPtr bitmap = img ? img->bitmapData() : nullptr;
        c = EntityClass::create(bitmap, app::Grid::get_editingLayer());
    }
    _entityClass = std::move(c);
    forward = math::Vector2D(1, 0);
    // The position comes before the image: `_image` is still null here, and set_image then copies
    // displayPos into the new picture.
    setDisplayPos(x, y);
    set_image(std::move(img));
    if (_image) _image->entity = this;
    name = "Object " + std::to_string(nameCount++);
    tile = platform::display::Tile::create(_entityClass->rectangleIndex);
    tile->setTileset(_entityClass->tileset);
    if (_image) {
        tile->setOriginX(_image->boundCenter.x);
        tile->setOriginY(_image->boundCenter.y);
    }
    listenOnClass();
}

void Entity::listenOnClass()
{
    auto& c = *_entityClass;
    // Entities of a background class skip the behaviour, physics and bounds events but still
    // follow layer and bitmap changes.
    if (!c.bgGlobalLayer) {
        c.addEventListener(events::EntityClassEvent::BEHAVIORS_ADDED, this, &Entity::onBehaviorsAdded);
        c.addEventListener(events::EntityClassEvent::PHYSICS_CHANGED, this, &Entity::onPhysicsChanged);
        if (auto img = c.get_image()) {
            img->addEventListener(events::EntityClassEvent::BITMAP_BOUNDS_CHANGED, this,
                                  &Entity::onBitmapBoundsChanged);
            // The listened-to image is remembered because the class may hold a different one by
            // the time the listener has to be removed.
            _boundsSource = img;
        }
    }
    c.addEventListener(events::EntityClassEvent::GAME_LAYER_REMOVED, this, &Entity::onGameLayerRemoved);
    c.addEventListener(events::EntityClassEvent::GAME_LAYER_ADDED, this, &Entity::onGameLayerAdded);
    c.addEventListener(events::EntityClassEvent::BITMAP_CHANGED, this, &Entity::onBitmapChanged);
    _listening = true;
}

void Entity::unlistenOnClass()
{
    // This needs the class, so cleanup calls it before letting go of `_entityClass`. The flag
    // turns a second call into a no-op.
    if (!_listening || !_entityClass) return;
    auto& c = *_entityClass;
    c.removeEventListener(events::EntityClassEvent::BEHAVIORS_ADDED, this, &Entity::onBehaviorsAdded);
    c.removeEventListener(events::EntityClassEvent::PHYSICS_CHANGED, this, &Entity::onPhysicsChanged);
    c.removeEventListener(events::EntityClassEvent::GAME_LAYER_REMOVED, this, &Entity::onGameLayerRemoved);
    c.removeEventListener(events::EntityClassEvent::GAME_LAYER_ADDED, this, &Entity::onGameLayerAdded);
    c.removeEventListener(events::EntityClassEvent::BITMAP_CHANGED, this, &Entity::onBitmapChanged);
    if (auto img = _boundsSource.lock())
        img->removeEventListener(events::EntityClassEvent::BITMAP_BOUNDS_CHANGED, this, &Entity::onBitmapBoundsChanged);
    _boundsSource.reset();
    _listening = false;
}

// ---- identity ----------------------------------------------------------------------------------------------

std::shared_ptr<assets::Image> Entity::set_image(std::shared_ptr<assets::Image> img)
{
    _image = std::move(img);
    // The picture takes the entity's current place at once; later moves reach it through
    // setDisplayPos.
    if (_image) _image->setPos(NumberFormat::toInt(displayPos.x), NumberFormat::toInt(displayPos.y));
    return _image;
}

IParticle* Entity::get_particle() const
{
    // The raw pointer does not own the record, so it is handed out only while the weak pointer
    // beside it shows the record alive.
    return particle.expired() ? nullptr : _particleRaw;
}

bool Entity::get_isPawn() const
{
    return _entityClass && _entityClass->get_replicationPolicy() == 2;
}

std::string Entity::toString() const
{
    return "[Entity] " + (_entityClass ? _entityClass->get_name() : std::string("MISSING CLASS!")) + " name:" + name +
           " id:" + std::to_string(_id) + " grid:" + gridPos.toString() + " dsp" + displayPos.toString();
}

// ---- frame -------------------------------------------------------------------------------------------------

inline math::Vector2D Entity::origin()
{
    // The body decides the place only for a class that moves or renders dynamically, or for an
    // attachment. Another entity with a body, such as a fixed colliding one, still takes its place
    // from displayPos.
    if (physics && _entityClass && (_entityClass->get_moves() || _entityClass->dynamicRender || isAttachment())) {
        math::Vector2D p = physics->get_pos();
        // The network error is added to the returned copy only; the body itself stays where the
        // simulation put it.
        if (physics->hasNetworkError()) p.addXY(physics->networkError.x, physics->networkError.y);
        return p;
    }
    const assets::Image* img = _image.get();
    // With displayPos.x at 100 and a picture centre of 16 the result is 116. Without an image the
    // centre counts as 0.
    _origin.x = displayPos.x + (img ? img->boundCenter.x : 0);
    _origin.y = displayPos.y + (img ? img->boundCenter.y : 0);
    return _origin;
}

void Entity::think(double t)
{
    if (zombie || !_entityClass) return;
    // The graph may release this entity (a destroy node on a transient); it stays alive until think returns.
    thinkHeld(self(), t);
}

void Entity::thinkHeld(const std::shared_ptr<IEntity>& keep, double t)
{
    // Tested again because callers can enter here directly without passing through think.
    if (zombie || !_entityClass) return;
    running = true;
    _entityClass->think(keep, t);
    running = false;
    // Released by its own graph: nothing of the entity is left to move or draw.
    if (!_entityClass) return;
    // Pausing holds back attachments, body syncing and animation. Collisions are still dropped and
    // the tile is still written.
    bool paused = GameAccess::paused();
    if (paused) {
        if (_mouseTarget) updateMouseTarget();
    } else if (!attachments.empty()) {
        // The walk uses a copy because an attachment's logic may attach or detach entities, which
        // would invalidate iterators. The copy also keeps each one alive for its turn.
        auto list = attachments;
        for (auto& a : list) {
            if (a->physics) {
                // The origin is read anew for each attachment, as the previous one's think may
                // have moved this entity.
                auto o = get_origin();
                a->physics->moveTo(o.x, o.y, true);
            }
            a->think(t);
        }
    }
    // Contacts last until the graph and the attachments have run, then go, so the next frame sees
    // only collisions reported after this point.
    clearCollisions();
    // An attachment's think may have released this entity or made it a zombie, so both are tested
    // once more before the class is used.
    if (zombie || !_entityClass) return;
    auto& c = *_entityClass;
    if (!paused) {
        if (physics && (!particle.expired() || c.dynamicRender || isAttachment())) {
            if (physics->hasNetworkError()) physics->updateNetworkError();
            // A sleeping body has not moved, and UI entities are not filed in the scene graph, so
            // neither needs marking.
            if (!physics->get_sleeping() && !c.uiGlobalLayer) updateSceneGraph();
            if (c.get_physicsRotEnabled()) {
                int rot = physics->get_rot();
                // Only a changed angle is passed on, since rotate also recomputes the forward
                // vector and turns the attachments that follow.
                if (rot != _prevRotation) {
                    rotate(rot, false, true);
                    _prevRotation = rot;
                }
            }
        }
        if (_image && _image->get_ticking()) {
            _image->stepAnimation();
            if (imageXform) xformDirty = true;
            // Remembers the running animation so that the first frame after it stops marks the
            // transform dirty once more, then no longer.
            wasAnimating = true;
        } else if (wasAnimating) {
            xformDirty = true;
            wasAnimating = false;
        }
    }
    if (xformDirty) cacheXform();
    if (_mouseTarget) updateMouseTarget();
    preRender();
}

void Entity::preRender()
{
    if (!_entityClass || !tile) return;
    auto& c = *_entityClass;
    auto& t = *tile;
    const assets::Image* img = _image.get();
    // The class's own rectangle is set first; a current animation overrides it just below with its
    // frame's rectangle.
    if (t.id() != c.rectangleIndex) t.setId(c.rectangleIndex);
    if (img && img->get_currentAnimation()) {
        const auto& sheetTiles = c.get_image()->tileset;
        if (t.tileset() != sheetTiles) t.setTileset(sheetTiles);
        t.setId(img->get_currentAnimation()->get_currentRectIndex());
    } else if (t.tileset() != c.tileset) {
        t.setTileset(c.tileset);
    }
    auto o = origin();
    double cx = img ? img->boundCenter.x : 0;
    double cy = img ? img->boundCenter.y : 0;
    // Origin and centre are truncated separately, so the fraction of the tile's origin survives.
    // With displayPos.x 100 and both centre and tile origin at 16.5, o.x is 116.5 and the tile
    // lands at 16.5 + 116 - 16 = 116.5.
    t.setX(t.originX() + truncated(o.x) - truncated(cx));
    t.setY(t.originY() + truncated(o.y) - truncated(cy));
    bool reversed = _image && _image->reversed;
    bool vertical = _image && _image->verticalFlip;
    if (reversed && vertical) {
        tile->setScaleX(currentScale.x);
        tile->setScaleY(-currentScale.y);
    } else if (reversed) {
        tile->setScaleX(-currentScale.x);
        tile->setScaleY(currentScale.y);
    } else {
        tile->setScaleX(currentScale.x);
        tile->setScaleY(currentScale.y);
    }
    if (rotateImage || c.get_physicsRotEnabled()) {
        double r = get_rot();
        // The offset is the angle the class faces at rest, so the picture turns only by the
        // difference. A class facing "down" with its body at 90 has offset 90 and draws at 0.
        if (physics) r -= physics->rotOffset;
        tile->setRotation(r);
    }
    if (_image) tile->setAlpha(_image->alpha());
    // The body is rescaled once per request: the flag raised by updateInitialScale is lowered
    // after the call, so unchanged frames leave the shape alone.
    if (physics && _image && _image->physicsDirty) {
        if (c.collider &&
            (*c.collider == EntityClass::COLLIDER_CIRCLE || *c.collider == EntityClass::COLLIDER_CAPSULE)) {
            // A circle or capsule is scaled evenly, by the larger factor: a scale of (2, 3) gives
            // the body (3, 3), where other shapes get (2, 3).
            double s = std::max(currentScale.x, currentScale.y);
            physics->scale(s, s);
        } else {
            physics->scale(currentScale.x, currentScale.y);
        }
        _image->physicsDirty = false;
    }
}

void Entity::setDisplayPos(int x, int y)
{
    displayPos = math::Vector2D(x, y);
    int g = app::Grid::get_size();
    // The cell is the pixel position divided by the grid size, less its fraction: x 70 on a grid
    // of 32 is 2.19, so cell 2. A grid size of 0 gives cell 0 rather than a division by zero.
    int cx = g ? NumberFormat::toInt(double(x) / g) : 0;
    int cy = g ? NumberFormat::toInt(double(y) / g) : 0;
    gridPos = math::Vector2D(cx, cy);
    // The key is fixed at the first placement: later moves (a particle reused every frame) copy nothing.
    if (!_hash || key != *_hash) key = hash(cx, cy);
    if (_image) _image->setPos(x, y);
}

std::string Entity::hash(int x, int y)
{
    // Only the first call uses its arguments; later calls return the stored text whatever cell
    // they pass. The random tail tells apart entities first placed on the same cell, as in "2:3-"
    // followed by the number.
    if (!_hash)
        _hash =
            std::to_string(x) + ":" + std::to_string(y) + "-" + NumberFormat::format(platform::runtime::Random::next());
    return *_hash;
}

math::Vector2D Entity::get_origin()
{
    return origin();
}

math::Vector2D Entity::get_fastOrigin()
{
    // The condition matches the one in origin and has to stay in step with it, or the two would
    // disagree on which entities follow their body. This path reads the body's fast position and
    // adds no network error.
    if (physics && _entityClass && (_entityClass->get_moves() || _entityClass->dynamicRender || isAttachment()))
        return physics->get_fastPos();
    _origin.x = displayPos.x + (_image ? _image->boundCenter.x : 0);
    _origin.y = displayPos.y + (_image ? _image->boundCenter.y : 0);
    return _origin;
}

int Entity::rotate(int angle, bool relative, bool rotateImageArg)
{
    int r = angle;
    // A relative turn starts from the body's rotation, or from 0 when there is no body.
    if (relative) r = angle + (physics ? physics->get_rot() : 0);
    // The remainder keeps its sign: 350 turned by 20 gives 10, while -90 stays -90.
    r = r % 360;
    double rho = r * 3.14159 / 180;
    forward.x = std::cos(rho);
    forward.y = std::sin(rho);
    rotateImage = rotateImageArg;
    if (physics) physics->set_rot(r);
    if (!attachments.empty()) {
        // Copied so that the list may change while attachments turn.
        auto list = attachments;
        for (auto& a : list) {
            QLOG("Check attachment...");
            if (a->rotateWithAttacher) {
                QLOG("Rotate attachment:", a->toString());
                // Attachments receive the original angle and flag, not the result, so a relative
                // turn adds to each one's own rotation while an absolute one sets them all to the
                // same angle.
                a->rotate(angle, relative, rotateImageArg);
            }
        }
    }
    return r;
}

int Entity::get_rot() const
{
    return physics ? physics->get_rot() : 0;
}

void Entity::updateInitialScale(double sx, double sy)
{
    // The initial scale is what reset returns to and what save stores; the current scale is what
    // gets drawn.
    initialScale = math::Vector2D(sx, sy);
    currentScale = math::Vector2D(sx, sy);
    if (_image) {
        int g = app::Grid::get_size();
        // The scale is applied about the middle of the entity's cell: cell 2 on a grid of 32 gives
        // 2 * 32 + 16 = 80.
        int px = NumberFormat::toInt(gridPos.x * g + g / 2.0);
        int py = NumberFormat::toInt(gridPos.y * g + g / 2.0);
        _image->setScale(sx, sy, px, py);
        // Raised before the preRender below, which then resizes an existing body in the same call.
        _image->physicsDirty = true;
    }
    preRender();
}

std::shared_ptr<platform::display::Sprite> Entity::get_mouseTarget()
{
    if (!_mouseTarget) {
        _mouseTarget = platform::display::Sprite::create();
        _mouseTarget->addChild(platform::display::Bitmap::create(_image ? _image->bitmapData() : nullptr));
        // Fully transparent, so this copy of the picture never shows over the tile it follows.
        _mouseTarget->setAlpha(0);
    }
    return _mouseTarget;
}

void Entity::updateMouseTarget()
{
    if (!_mouseTarget || !_entityClass || !tile) return;
    double sx = 0, sy = 0;
    // UI entities do not scroll with the level, so their scroll stays at 0.
    if (!_entityClass->uiGlobalLayer) {
        if (auto* surface = GameAccess::renderSurface()) {
            sx = surface->get_scroll().x;
            sy = surface->get_scroll().y;
        }
    }
    _mouseTarget->setX(tile->x() + sx - _entityClass->imageRect.width / 2);
    _mouseTarget->setY(tile->y() + sy - _entityClass->imageRect.height / 2);
    _mouseTarget->setScaleX(currentScale.x);
    _mouseTarget->setScaleY(currentScale.y);
}

void Entity::updateSceneGraph()
{
    // Only marks the moves: the hash re-files the entity and its attachments once, before it is next read.
    // Marked already, and so are its attachments: the hash is not even looked for (a surface's marks end with
    // it). First, as it reads the least.
    hasAttachments = !attachments.empty();
    // `movedIn` is null for an entity not yet marked. One unmarked attachment is enough to run the
    // marking below.
    bool marked = movedIn != nullptr;
    for (size_t i = 0; marked && i < attachments.size(); ++i) marked = attachments[i]->movedIn != nullptr;
    if (marked) return;
    if (zombie || !_entityClass || _entityClass->uiGlobalLayer) return;
    auto* surface = GameAccess::renderSurface();
    if (!surface) return;
    auto& graph = surface->get_sceneGraph();
    graph.markMoved(*this, _entityClass->get_gameLayer());
    for (auto& a : attachments)
        if (auto* c = a->get_entityClass()) graph.markMoved(*a, c->get_gameLayer());
}

logic::NodeStates& Entity::get_nodeStates()
{
    if (!_nodeStates) _nodeStates = std::make_unique<logic::NodeStates>();
    return *_nodeStates;
}

// ---- messages and collisions -------------------------------------------------------------------------------

int Entity::fetchMessage(const std::string& msg)
{
    // Reading a message consumes it. A result of 0 can mean no message or a message sent with the
    // value 0; hasMessage, asked beforehand, tells them apart.
    auto it = mailbox.find(msg);
    if (it == mailbox.end()) return 0;
    int v = it->second;
    mailbox.erase(it);
    return v;
}

void Entity::collide(const std::shared_ptr<Entity>& other, int side)
{
    if (!other) return;
    int id = other->get_id();
    collisions[id] = other;
    ordinals[id] = side;
    if (auto* c = other->get_entityClass()) {
        // One slot per class id, so a later contact with the same class replaces the earlier one,
        // while `collisions` keeps both under their own ids.
        classes[c->get_id()] = other;
        // Filing under the ancestors lets a query for a parent class find a contact with a
        // subclass. The walk also ends if the parent chain leads back to the starting class.
        for (auto* a = c->get_parentClass(); a && a != c; a = a->get_parentClass()) classes[a->get_id()] = other;
    }
    lastCollision = other;
    hasCollisions = true;
}

bool Entity::collidedWith(int id) const
{
    auto it = collisions.find(id);
    return it != collisions.end() && !it->second.expired();
}

std::shared_ptr<Entity> Entity::collidedWithClass(int classId) const
{
    auto it = classes.find(classId);
    return it == classes.end() ? nullptr : it->second.lock();
}

void Entity::forgetCollisions()
{
    // `lastCollision` is left out on purpose of the per-frame data: it survives this and is
    // dropped in cleanup.
    collisions = {};
    ordinals = {};
    classes = {};
    hasCollisions = false;
}

// ---- attachments -------------------------------------------------------------------------------------------

int Entity::mapOf(const EntityClass* c, bool uiCounts)
{
    // Attaching and detaching pass false for `uiCounts`, so a UI attachment goes to set 1, whereas
    // the layer handlers pass true and use set 2. An insert and its matching remove must pass the
    // same flag.
    if (!c) return 1;
    if (c->bgGlobalLayer) return 0;
    if (uiCounts && c->uiGlobalLayer) return 2;
    return 1;
}

void Entity::attach(const std::shared_ptr<Entity>& e)
{
    if (!e) return;
    if (auto* surface = GameAccess::renderSurface()) surface->insert(*e, mapOf(e->get_entityClass(), false), true);
    attachments.push_back(e);
    hasAttachments = true;
    if (auto* c = e->get_entityClass()) {
        events::SpawnEvent spawned(e);
        c->dispatchEvent(spawned);
    }
    // The class is fetched again because a spawn listener may have released the entity and emptied
    // the link.
    if (auto* c = e->get_entityClass())
        if (auto* level = GameAccess::level()) c->refreshUI(*level);
    if (auto* registry = GameAccess::messageRegistry()) registry->registerAllMailboxes(e);
}

void Entity::detachSteps(const std::shared_ptr<Entity>& e)
{
    if (auto* surface = GameAccess::renderSurface()) surface->remove(*e, mapOf(e->get_entityClass(), false), true);
    // This copy of the shared pointer keeps the class alive through the despawn listeners, which
    // may release the entity, so removeUI can still be called.
    if (auto c = e->get_entityClassPtr()) {
        events::DespawnEvent despawned(e);
        c->dispatchEvent(despawned);
        c->removeUI();
    }
    if (auto* registry = GameAccess::messageRegistry()) registry->unregisterAllMailboxes(e);
    // The body leaves the simulation last, so despawn listeners can still read it.
    if (auto sim = GameAccess::simulator(); sim && e->physics) sim->destroyPhysics(e->physics.get());
}

void Entity::detach(const std::shared_ptr<Entity>& e)
{
    if (!e) return;
    // The argument may refer to the very element of `attachments` erased below. After the erase
    // that reference no longer names this entity, so the remaining steps use the copy.
    auto keep = e;
    auto it = std::find(attachments.begin(), attachments.end(), e);
    if (it != attachments.end()) attachments.erase(it);
    hasAttachments = !attachments.empty();
    detachSteps(keep);
}

void Entity::detachAll()
{
    if (attachments.empty()) return;
    // The list is emptied before any listener runs, so a listener that attaches or detaches works
    // on a fresh list and not on the one being walked.
    auto list = std::move(attachments);
    attachments = {};
    hasAttachments = false;
    for (auto& a : list) detachSteps(a);
}

// ---- body --------------------------------------------------------------------------------------------------

std::shared_ptr<IPhysics> Entity::makeBody(int x, int y)
{
    if (bodyFactory) return bodyFactory(x, y);
    return sim::NapePhysics::create(x, y);
}

bool Entity::hasPhysics() const
{
    // An attachment has a body whatever its class says, because its attacher moves it through that
    // body every frame.
    return isAttachment() || (_entityClass && (_entityClass->get_moves() || _entityClass->collides));
}

void Entity::rebuildPhysics(sim::ISim& sim)
{
    if (!_entityClass) return;
    auto keep = self();
    if (_image && _image->get_currentAnimation() && _image->get_currentAnimation()->get_running()) {
        _image->get_currentAnimation()->reset();
        _image->revert();
    }
    struct State {
        double x, y;
        bool active;
    };
    std::optional<State> state;
    if (physics) {
        // Only a locally persistent entity carries its place and active state over to the new
        // body, and only in play. In the editor, or for other classes, the new body starts at
        // displayPos.
        if (!app::Builder::get_editing() && _entityClass->persistence == EntityClass::PERSIST_LOCAL) {
            const auto& p = physics->get_pos();
            state = State{p.x, p.y, physics->get_active()};
        }
        // The simulation lets go of the body while the pointer is still valid; only then is it
        // cleaned up and dropped.
        sim.destroyPhysics(physics.get());
        physics->cleanup();
        physics.reset();
    }
    if (!hasPhysics()) {
        // Without a body the facing direction still has to follow the class, so it is recomputed
        // before leaving.
        updateRotationOffset();
        return;
    }
    int x = NumberFormat::toInt(displayPos.x), y = NumberFormat::toInt(displayPos.y);
    physics = makeBody(x, y);
    if (!physics) {
        QLOG("ERROR: no body could be made for ", toString());
        updateRotationOffset();
        return;
    }
    // Set before addBody so that the body already carries the flag when the simulation receives
    // it.
    if (_entityClass->collider == EntityClass::COLLIDER_CAPSULE) physics->compoundShape = true;
    bool attached = isAttachment();
    // An attached body is added as neither colliding nor solid, whatever the class asks for.
    sim.addBody(keep, attached ? false : _entityClass->collides, attached ? false : _entityClass->solid);
    // Collision triggers aimed at this one entity hear its contacts through the type registered for its id.
    auto& listeners = sim::CollisionListenerRegistry::get_instance();
    if (physics && listeners.hasPendingRegistration(_id)) physics->addCbType(listeners.collisionTypeForEntityId(_id));
    updateRotationOffset();
    // Only a moving class gets its old position back, while the active state below is restored for
    // any saved body.
    if (physics && _entityClass->get_moves() && state) physics->moveTo(state->x, state->y, true);
    if (tile) tile->setRotation(0);
    if (physics && state) physics->set_active(state->active);
}

void Entity::updateRotationOffset()
{
    int angle = forwardAngle(_entityClass ? _entityClass->forward : std::nullopt);
    // Body and offset receive the same angle, so the picture starts unturned: facing "down" gives
    // a body at 90, an offset of 90 and a drawn rotation of 0.
    if (physics) physics->rotOffset = angle;
    rotate(angle, false, false);
}

bool Entity::set_physicsActive(bool active)
{
    if (physics) physics->set_active(active);
    return active;
}

bool Entity::get_canReset() const
{
    if (!_entityClass) return true;
    // In play, only entities that do not persist go back to their starting state; in the editor
    // every entity may.
    return app::Builder::get_editing() || _entityClass->persistence == EntityClass::PERSIST_NONE;
}

void Entity::reset(bool full)
{
    auto keep = self();
    matrix.identity();
    if (full && _entityClass && !_entityClass->bgGlobalLayer)
        if (auto sim = GameAccess::simulator()) rebuildPhysics(*sim);
    // Body and network registration come before the canReset test, so persistent entities get them
    // too. An entity already registered keeps its sharing role.
    if (_entityClass && _entityClass->networkEnabled) {
        auto& network = util::NetworkRegistry::get_instance();
        if (!network.isRegistered(_id)) {
            network.registerEntity(keep);
            switch (_entityClass->get_replicationPolicy()) {
            case util::ReplicationPolicy::Shared:
                network.setShared(keep);
                break;
            case util::ReplicationPolicy::Pawn:
                network.setPawn(keep);
                break;
            default:
                network.clearSharing(keep);
                break;
            }
        }
    }
    if (!get_canReset()) {
        QLOG("Skipping reset:", toString());
        return;
    }
    // The local pointer keeps the class, and with it the trigger list being walked, alive if a
    // trigger's reset releases this entity.
    if (auto cls = _entityClass) resetTriggers(*cls);
    if (auto* registry = GameAccess::messageRegistry()) {
        // Unregistering first keeps a repeated reset from stacking a second registration on the
        // old one.
        registry->unregisterAllMailboxes(keep);
        registry->registerAllMailboxes(keep);
    }
    if (_image) _image->reset();
    clearCollisions();
    zombie = false;
    if (full) {
        imageXform.reset();
        imageRect.reset();
    }
    if (tile) {
        tile->setBlendMode(platform::display::BlendMode::NORMAL);
        tile->setColorTransform(std::nullopt);
        tile->setScaleX(initialScale.x);
        tile->setScaleY(initialScale.y);
    }
    currentScale = math::Vector2D(initialScale.x, initialScale.y);
}

void Entity::resetTriggers(EntityClass& cls)
{
    // An index walk, each node held while it resets: a pooled particle is reset on every emit, and a copy of
    // the list would allocate each time. A reset that changes the list (a trigger cleaned up, or one added and
    // the list re-sorted) must neither make the walk pass over a trigger nor reset one twice: the walk then
    // starts over and leaves out the ones it has reset. Triggers taken out meanwhile are retired to the flow,
    // so the addresses remembered stay theirs until the walk returns.
    logic::Delivery::Scope flow;
    // The first eight triggers are remembered on the stack; the vector allocates only from the
    // ninth on.
    std::array<const logic::Node*, 8> first{};
    std::vector<const logic::Node*> more;
    size_t done = 0;
    auto wasReset = [&](const logic::Node* n) {
        for (size_t k = 0; k < done; ++k)
            if ((k < first.size() ? first[k] : more[k - first.size()]) == n) return true;
        return false;
    };
    bool changed = false;
    size_t i = 0;
    while (i < cls.triggers.size()) {
        logic::NodePtr n = cls.triggers[i];
        // The search through finished triggers starts only after the list has changed, so an
        // undisturbed walk pays nothing for it.
        if (changed && wasReset(n.get())) {
            ++i;
            continue;
        }
        if (done < first.size())
            first[done] = n.get();
        else
            more.push_back(n.get());
        ++done;
        n->resetEntity(*this);
        // If the slot still holds the same trigger, the walk moves on. With A, B, C where B
        // removes itself, slot 1 now holds C, so the walk restarts, skips A as done and resets C.
        if (i < cls.triggers.size() && cls.triggers[i] == n) {
            ++i;
        } else {
            changed = true;
            i = 0;
        }
    }
}

void Entity::cleanup()
{
    auto keep = self();
    // A released entity leaves the replication tables whatever released it, so no state message reads it.
    util::NetworkRegistry::get_instance().forgetEntity(keep);
    clearCollisions();
    lastCollision.reset();
    // A persistent entity keeps its class, listeners, attachments, image and body; it loses only
    // its replication entry and collisions.
    if (_entityClass && _entityClass->persistence != EntityClass::PERSIST_NONE) return;
    unlistenOnClass();
    detachAll();
    if (_image) {
        if (_image->entity == this) _image->entity = nullptr;
        _image.reset();
    }
    // An empty class link is the sign of a released entity that think, preRender and the other
    // methods test for.
    _entityClass.reset();
    physics.reset();
    _mouseTarget.reset();
}

// ---- saving ------------------------------------------------------------------------------------------------

void Entity::save()
{
    if (!Perms::get_canSave()) {
        QLOG("[WARN] no permission to update entity, skipping...");
        return;
    }
    // Ids below 1 mean the server has not stored the entity yet. The id in the reply is kept by
    // saveHandler, so the next save becomes an update.
    std::string action = _id < 1 ? "new" : "update";
    auto client = server::RESTClient::create("entity", _id);
    client->addEventListener(server::RESTClientEvent::FAILURE, this, &Entity::saveHandler);
    client->addEventListener(server::RESTClientEvent::SUCCESS, this, &Entity::saveHandler);
    int dx = 0, dy = 0;
    auto* world = GameAccess::entityWorld();
    // Older worlds store cells shifted by the legacy offsets: with the defaults, cell (3, 4) is
    // written as (13, 9).
    if (world && world->get_quarvelVersion() < 2) {
        dx = legacyOffsetX;
        dy = legacyOffsetY;
    }
    auto* w = GameAccess::world();
    platform::runtime::Json::Value record = platform::runtime::Json::Value::object();
    record["entity_class_id"] = _entityClass ? _entityClass->get_id() : 0;
    record["game_id"] = w ? w->id : 0;
    record["grid_pos_x"] = dx + gridPos.x;
    record["grid_pos_y"] = dy + gridPos.y;
    record["level_id"] = _levelId;
    record["name"] = name;
    record["scale_x"] = initialScale.x;
    record["scale_y"] = initialScale.y;
    client->invoke(action, record);
}

void Entity::destroy()
{
    if (!Perms::get_canSave()) {
        QLOG("[WARN] no permission to update entity, skipping...");
        return;
    }
    auto client = server::RESTClient::create("entity", _id);
    client->addEventListener(server::RESTClientEvent::FAILURE, this, &Entity::saveHandler);
    client->addEventListener(server::RESTClientEvent::SUCCESS, this, &Entity::saveHandler);
    client->invoke("destroy");
}

void Entity::saveHandler(server::RESTClientEvent& event)
{
    auto keep = self();
    const auto* id = platform::runtime::Json::find(event.response, "id");
    // This handles success and failure of both saving and destroying, so the id is taken only when
    // the response has a non-null one; otherwise the current id stays. The event then goes on to
    // the entity's own listeners.
    if (id && !id->is_null()) set_id(platform::runtime::Json::toInt(*id));
    dispatchEvent(event);
}

// ---- the class's news --------------------------------------------------------------------------------------

void Entity::onBehaviorsAdded(platform::events::Event&)
{
    if (auto* level = GameAccess::entityLevel()) level->makeSmartObject(self());
}

void Entity::onPhysicsChanged(platform::events::Event&)
{
    // Holds the entity through both calls, since the level's handling comes first and the rebuild
    // still needs it.
    auto keep = self();
    if (auto* level = GameAccess::entityLevel()) level->handleDynamic(keep);
    if (auto sim = GameAccess::simulator()) rebuildPhysics(*sim);
}

void Entity::onGameLayerRemoved(platform::events::Event&)
{
    // The set is worked out from the class at the time of the event, with the same flag as
    // onGameLayerAdded, so removal and insertion address the same set while the class's layer
    // flags stay unchanged.
    if (auto* surface = GameAccess::renderSurface()) surface->remove(*this, mapOf(get_entityClass(), true), false);
}

void Entity::onGameLayerAdded(platform::events::Event&)
{
    if (auto* surface = GameAccess::renderSurface()) surface->insert(*this, mapOf(get_entityClass(), true), false);
}

void Entity::onBitmapChanged(platform::events::Event&)
{
    // The entity draws from its own image, so a new class bitmap has to be handed over to it
    // explicitly.
    if (_image && _entityClass && _entityClass->get_image())
        _image->setBitmapData(_entityClass->get_image()->bitmapData());
}

void Entity::onBitmapBoundsChanged(platform::events::Event&)
{
    // The class's picture changed its bounds (a loaded or edited sheet): the tile turns about their centre.
    auto source = _boundsSource.lock();
    if (!source || !tile) return;
    tile->setOriginX(source->boundCenter.x);
    tile->setOriginY(source->boundCenter.y);
    QLOG("****** BOUNDS CHANGED - UPDATE TILE ORIGIN:", tile->originX(), "/", tile->originY());
}

} // namespace core
