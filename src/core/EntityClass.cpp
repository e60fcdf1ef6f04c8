/*
 * Turns a stored record into a working object type: unmarshallFromJSON fills the settings,
 * updateParent links the class into the inheritance tree, and loadAssets and loadBehaviors fetch
 * the rest. The two loads run independently and meet in checkLoadStatus, which builds the geometry
 * and sends COMPLETE once both flags in loadInfo are set. Several setters send events so that
 * listeners can follow a change, and think runs the class's nodes for one entity after those of
 * its parent. The request handlers first take a shared pointer to the class, because a listener
 * they call may drop the last outside reference.
 */
#include "core/EntityClass.h"

#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "assets/Image.h"
#include "assets/SpriteSheet.h"
#include "core/Entity.h"
#include "core/GameAccess.h"
#include "events/EntityClassEvent.h"
#include "events/VersionCheckEvent.h"
#include "game/IWorld.h"
#include "logic/Delivery.h"
#include "logic/Node.h"
#include "model/BehaviorComponent.h"
#include "model/User.h"
#include "platform/display/Tileset.h"
#include "platform/physics/CbType.h"
#include "platform/runtime/Log.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "util/TagRegistry.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace core {

namespace {

// A class frame larger than this on a side is refused at sheet load: no stored sprite is that big.
constexpr int MAX_FRAME_SIDE = 4096;
// Longer ancestor chains than this are not walked (no game has more than a few levels of inheritance).
constexpr int MAX_DEPTH = 1000;

// An absent value is not known either, so set_persistence needs this one test to pick between
// storing the value and falling back.
bool knownPersistence(const std::optional<std::string>& v)
{
    return v &&
           (*v == EntityClass::PERSIST_NONE || *v == EntityClass::PERSIST_GLOBAL || *v == EntityClass::PERSIST_LOCAL);
}

// A missing key and an explicit JSON null both give nullopt, so callers can't tell the two apart.
// In unmarshallFromJSON this means a record without "forward" or "collider" clears the field
// instead of keeping its earlier value.
std::optional<std::string> readText(const platform::runtime::Json::Value& record, const char* key)
{
    const auto* v = platform::runtime::Json::find(record, key);
    if (!v || v->is_null()) return std::nullopt;
    return platform::runtime::Json::toText(*v);
}

} // namespace

std::shared_ptr<EntityClass> EntityClass::create(platform::display::BitmapDataPtr bitmap, int layer)
{
    // init runs when a shared pointer already owns the object, which a constructor cannot offer.
    // Code that needs sharedAs during construction belongs there.
    auto c = std::make_shared<EntityClass>(std::move(bitmap), layer);
    c->init();
    return c;
}

// Leaves a usable class before any record arrives: a picture, a one-cell image rectangle and a
// registered default name. The first instance asks for "New Type 1", the next for "New Type 2".
// The counter moves on even if the name is replaced at once by a record.
EntityClass::EntityClass(platform::display::BitmapDataPtr bitmap, int layer)
{
    collisionType = platform::physics::CbType::create();
    collisionFilter = 15;
    bgGlobalLayer = layer == app::Grid::LAYER_BG;
    uiGlobalLayer = layer == app::Grid::LAYER_UI;
    int number = nameCount++;
    set_name("New Type " + std::to_string(number));
    _image = assets::Image::create(std::move(bitmap));
    imageRect = platform::geom::Rectangle(0, 0, app::Grid::get_size(), app::Grid::get_size());
}

void EntityClass::init() { }

EntityClass::~EntityClass() = default;

void EntityClass::dispatchClassEvent(const std::string& type)
{
    events::EntityClassEvent event(type);
    dispatchEvent(event);
}

// ---- record ------------------------------------------------------------------------------------------------

void EntityClass::unmarshallFromJSON(const Json::Value& record)
{
    // Refused before any field is touched, so a malformed record leaves the class exactly as it
    // was.
    if (!record.is_object()) {
        QLOG("ERROR: entity class record is not an object, ignored: ", Json::stringify(record));
        return;
    }
    // The id goes first because the log lines below print it, and set_id also passes it to the
    // image.
    set_id(Json::readInt(record, "id"));
    if (auto name = readText(record, "name"))
        set_name(*name);
    else
        QLOG("WARNING: entity class record ", _id, " has no name; keeping '", _name, "'");
    collides = Json::readBool(record, "collides");
    solid = Json::readBool(record, "solid");
    set_moves(Json::readBool(record, "moves"));
    gravityEnabled = Json::readBool(record, "gravity");
    set_physicsRotEnabled(Json::readBool(record, "physics_rot"));
    friction = Json::readDouble(record, "friction");
    forward = readText(record, "forward");
    collider = readText(record, "collider");
    collisionFilter = Json::readInt(record, "collisionFilter");
    restitution = Json::readDouble(record, "restitution");
    // Zero and negative values are stored as 0. Density below follows the same pattern with a
    // fallback of 1, so a record with density -2 or 0 gives 1, while 0.5 is kept.
    double damping = Json::readDouble(record, "linear_damping");
    linearDamping = damping > 0 ? damping : 0;
    double dens = Json::readDouble(record, "density");
    density = dens > 0 ? dens : 1;
    bgGlobalLayer = Json::readBool(record, "bg");
    uiGlobalLayer = Json::readBool(record, "ui");
    // Rows and columns are held to at least 1 here, since frame sizes are computed by multiplying
    // them with the grid size.
    int rows = Json::readInt(record, "rows");
    _rows = rows > 0 ? rows : 1;
    int cols = Json::readInt(record, "cols");
    _cols = cols > 0 ? cols : 1;
    set_persistence(readText(record, "persistence"));
    set_gameLayer(Json::readInt(record, "layer"));
    hasAnimations = Json::readDouble(record, "assets_count") > 0;
    version = Json::readInt(record, "version");
    set_replicationPolicy(Json::readInt(record, "replication_policy"));
    _image->version = Json::readInt(record, "sprite_version");
    // The new component is only a marker that behaviours exist: loadBehaviors sends a request when
    // it is present and finishes at once when it is not. A component already there survives a
    // second unmarshal, as in a reload, even if the new count is 0.
    if (Json::readDouble(record, "behaviors_count") > 0 && !behaviorComponent)
        behaviorComponent = std::make_shared<model::BehaviorComponent>();
    // Only the number is stored. The link itself is made by updateParent, which needs the parent
    // object and overwrites this value.
    parentId = Json::readInt(record, "parent");
}

// ---- properties --------------------------------------------------------------------------------------------

int EntityClass::set_id(int v)
{
    _id = v;
    if (_image) _image->entityClassId = v;
    return v;
}

// Frees the old name before testing the new one, so the class does not collide with itself. If
// another class holds v, the stored name comes from findNewName and differs from the returned v.
// After releaseName the early return no longer applies, so setting the same name again registers
// it again.
std::string EntityClass::set_name(const std::string& v)
{
    if (_nameRegistered && v == _name) return v;
    auto* registry = util::TagRegistry::get_instance();
    if (_nameRegistered && registry->isClassRegistered(_name)) registry->unregisterClass(_name);
    _name = v;
    if (registry->isClassRegistered(_name)) _name = registry->findNewName(_name, registry->eClasses);
    registry->registerClass(_name);
    _nameRegistered = true;
    return v;
}

// Can be called twice without harm, as the flag turns the second call into a no-op. _name itself
// is untouched and still appears in logs.
void EntityClass::releaseName()
{
    if (!_nameRegistered) return;
    auto* registry = util::TagRegistry::get_instance();
    if (registry->isClassRegistered(_name)) registry->unregisterClass(_name);
    _nameRegistered = false;
}

// The field changes before the event goes out, so listeners read the new value, and setting the
// same value again sends nothing. Turning movement on also sets dynamicRender for this class
// alone; turning it off does not clear that flag.
bool EntityClass::set_moves(bool v)
{
    if (v == _moves) return v;
    _moves = v;
    if (_moves) dynamicRender = true;
    dispatchClassEvent(events::EntityClassEvent::PHYSICS_CHANGED);
    return v;
}

bool EntityClass::set_physicsRotEnabled(bool v)
{
    _physicsRotEnabled = v;
    if (v) dispatchClassEvent(events::EntityClassEvent::BEHAVIORS_ADDED);
    return v;
}

// For example, -3 and 0 are stored as 0, 7 stays 7 and 1500 becomes 1000. The log line appears
// only when the value had to change.
int EntityClass::set_gameLayer(int v)
{
    int clamped = v < 1 ? 0 : std::min(v, 1000);
    if (clamped != v) QLOG("game layer ", v, " of ", _name, " out of range, stored as ", clamped);
    _gameLayer = clamped;
    return clamped;
}

// A nonzero policy switches networkEnabled on, but going back to 0 does not switch it off.
int EntityClass::set_replicationPolicy(int v)
{
    _replicationPolicy = v;
    if (v != 0) networkEnabled = true;
    return v;
}

// Storing a known value or "none" means the field holds text after this call. Only an unknown text
// is logged; a missing one is an ordinary case and falls back silently.
void EntityClass::set_persistence(const std::optional<std::string>& v)
{
    if (knownPersistence(v)) {
        persistence = v;
        return;
    }
    if (v) QLOG("ERROR: unknown persistence '", *v, "' of ", _name, ", read as none");
    persistence = PERSIST_NONE;
}

void EntityClass::updatePhysics()
{
    dispatchClassEvent(events::EntityClassEvent::PHYSICS_CHANGED);
}

// Listeners of the first event still read the old layer, those of the second the new one. Setting
// the layer before the first event would hide from them which layer they are leaving. Both events
// go out even if the layer stays the same.
void EntityClass::updateGameLayer(int layer)
{
    dispatchClassEvent(events::EntityClassEvent::GAME_LAYER_REMOVED);
    set_gameLayer(layer);
    dispatchClassEvent(events::EntityClassEvent::GAME_LAYER_ADDED);
}

// ---- inheritance -------------------------------------------------------------------------------------------

template <typename F> void EntityClass::forEachAncestor(F&& f) const
{
    int steps = 0;
    for (auto* c = get_parentClass(); c && c != this && steps < MAX_DEPTH; c = c->get_parentClass(), ++steps)
        if (!f(*c)) return;
}

IEntityClass* EntityClass::get_parent() const
{
    return get_parentClass();
}

// Validates p against the tree as it stands, then unlinks the old parent, then links the new one.
// A refused parent still costs the class its old one: it ends as a root with parentId 0. Passing
// the current parent again is allowed and moves the class to the end of that parent's child list.
void EntityClass::updateParent(IEntityClass* p)
{
    auto* candidate = dynamic_cast<EntityClass*>(p);
    if (p && !candidate) {
        QLOG("ERROR: parent of ", toString(), " is not an entity class; the class stays a root");
    } else if (candidate && !canInheritFrom(candidate)) {
        QLOG("ERROR: ", toString(), " cannot inherit from ", candidate->toString(),
             " (it would close a loop); the class stays a root");
        candidate = nullptr;
    }
    // Unlinking comes before linking, so the class does not sit in two child lists at once. An old
    // parent that is already gone has no list left to correct.
    if (auto old = _parent.lock()) old->removeChild(this);
    _parent.reset();
    _parentRaw = nullptr;
    if (!candidate) {
        parentId = 0;
        return;
    }
    _parent = candidate->sharedAs<EntityClass>();
    _parentRaw = candidate;
    parentId = candidate->get_id();
    candidate->addChild(this);
    // Starting at the root lets dynamicRender set anywhere above reach the moved branch. The flag
    // is only ever passed down as true, so a class that got it from a former parent keeps it.
    findRoot()->updateInheritedProps();
}

// Returns this class itself when it has no parent. The const_cast is needed because the shared
// walker hands out const references.
EntityClass* EntityClass::findRoot()
{
    EntityClass* root = this;
    forEachAncestor([&](const EntityClass& c) {
        root = const_cast<EntityClass*>(&c);
        return true;
    });
    return root;
}

// Updates the list only. The child's own parent pointer and id are set by updateParent, so calling
// this alone leaves the two directions out of step. Duplicates are not checked for.
void EntityClass::addChild(EntityClass* child)
{
    if (!_children) _children.emplace();
    _children->push_back(child->sharedAs<EntityClass>());
}

void EntityClass::removeChild(EntityClass* child)
{
    if (!_children) {
        QLOG("ERROR - cannot remove child from null list");
        return;
    }
    auto it = std::find_if(_children->begin(), _children->end(),
                           [&](const std::weak_ptr<EntityClass>& w) { return w.lock().get() == child; });
    // Entries whose class has expired are left in the list; readers such as updateInheritedProps
    // lock each entry and skip those.
    if (it != _children->end()) _children->erase(it);
}

// Visits each class below this one once, parents before children, which lets dynamicRender travel
// through several levels in a single walk. A class without a behaviour component of its own is
// sent BEHAVIORS_ADDED, since what it runs comes from its ancestors.
void EntityClass::updateInheritedProps()
{
    // Walks down; updateParent keeps the tree free of loops, and the guard holds even for a tree built otherwise.
    std::unordered_set<EntityClass*> seen;
    std::vector<EntityClass*> stack{this};
    auto self = sharedAs<EntityClass>();
    while (!stack.empty()) {
        EntityClass* c = stack.back();
        stack.pop_back();
        if (!seen.insert(c).second) continue;
        if (!c->behaviorComponent) c->dispatchClassEvent(events::EntityClassEvent::BEHAVIORS_ADDED);
        if (!c->_children) continue;
        // Children are collected after the event was sent, so the list reflects what listeners did
        // to it.
        std::vector<EntityClass*> kids;
        for (auto& w : *c->_children) {
            auto child = w.lock();
            if (!child) continue;
            if (c->dynamicRender) child->dynamicRender = true;
            kids.push_back(child.get());
        }
        // Pushed in reverse because the stack hands back the last entry first: children A, B, C
        // are pushed C, B, A and visited as A, B, C.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

// Refuses null, the class itself and its own descendants. With A the parent of B and B the parent
// of C, asking whether A may inherit from C walks C, B, A, meets this class and answers false. The
// visited set ends the walk on an existing loop and, unlike a step limit, lets the whole chain be
// examined.
bool EntityClass::canInheritFrom(const EntityClass* candidate) const
{
    if (!candidate || candidate == this) return false;
    bool ancestor = false;
    std::unordered_set<const EntityClass*> seen{candidate};
    for (auto* c = candidate->get_parentClass(); c && seen.insert(c).second; c = c->get_parentClass())
        if (c == this) {
            ancestor = true;
            break;
        }
    return !ancestor;
}

// Looks at ancestors only, so a class does not inherit from its own id.
bool EntityClass::inheritsFrom(int id) const
{
    bool found = false;
    forEachAncestor([&](const EntityClass& c) {
        found = c.get_id() == id;
        return !found;
    });
    return found;
}

// Affects this class and its descendants; ancestors keep their flag. Descendants without their own
// behaviour component also receive BEHAVIORS_ADDED from the walk.
void EntityClass::makeDynamic()
{
    dynamicRender = true;
    updateInheritedProps();
}

void EntityClass::dumpInheritanceTree() const
{
    QLOG("===== '", _name, "' FAMILY TREE =====");
    if (!_children) {
        QLOG("no children.");
    } else {
        QLOG("children:");
        for (auto& w : *_children)
            if (auto c = w.lock()) QLOG(" [", c->get_name(), " - ", c->get_id(), "]");
    }
    QLOG("ancestors:");
    forEachAncestor([](const EntityClass& c) {
        QLOG(" [", c.get_name(), " + ", c.get_id(), "]");
        return true;
    });
    QLOG("===============================");
}

// ---- behaviour host ----------------------------------------------------------------------------------------

void EntityClass::dispatchBehaviorsAdded()
{
    dispatchClassEvent(events::EntityClassEvent::BEHAVIORS_ADDED);
}

// The recursion goes up before anything runs here, so for root R, child S and grandchild T the
// order is R, S, T. Each level runs its triggers and then its mailboxes before the next level
// starts.
void EntityClass::think(const std::shared_ptr<IEntity>& e, double t)
{
    if (auto* parent = get_parentClass()) parent->think(e, t);
    // Read once, so a trigger that pauses the game does not change which nodes of this level run
    // in the current pass. Levels below read it again.
    bool paused = GameAccess::paused();
    // One delivery around the whole pass: a node taken out of these lists while it runs (its cleanup, the
    // class's) is retired to the flow and lives until the pass returns, so the walks need not hold each node.
    logic::Delivery::Scope flow;
    // The list is re-read at every step: a trigger may add or drop nodes, or release the entity.
    for (size_t i = 0; i < triggers.size(); ++i) {
        logic::Node* n = triggers[i].get();
        if (!n->get_active()) continue;
        if (paused && !n->runWhenPaused) continue;
        // Tested for each node, since an earlier trigger may have stopped the entity; the
        // remaining triggers are then skipped.
        if (!e->running) continue;
        n->trigger(e, t);
    }
    // A trigger, or an ancestor's pass, may have called cleanup on this class. The flag survives
    // that because the caller still has to keep the class itself alive while think runs.
    if (_released) {
        QLOG("[ERROR] Invalid entity class or missing mailbox");
        return;
    }
    for (size_t i = 0; i < mailboxes.size(); ++i) mailboxes[i]->trigger(e, t);
}

// The pointers are borrowed from the mailboxes list and end with their nodes, so they must not be
// kept beyond cleanup. Nodes that do not implement IMailbox are left out.
std::vector<const util::IMailbox*> EntityClass::get_mailboxes() const
{
    std::vector<const util::IMailbox*> out;
    for (const auto& n : mailboxes)
        if (const auto* box = dynamic_cast<const util::IMailbox*>(n.get())) out.push_back(box);
    return out;
}

// ---- collision targets -------------------------------------------------------------------------------------

void EntityClass::addCollisionTarget(int id, bool entity)
{
    auto& map = entity ? collisionEntityTargets : collisionClassTargets;
    if (!map) map.emplace();
    ++(*map)[id];
}

// Empties the maps but leaves a null one null, which keeps the state set by cleanup.
void EntityClass::clearCollisionTargets()
{
    if (collisionClassTargets && !collisionClassTargets->empty()) collisionClassTargets.emplace();
    if (collisionEntityTargets && !collisionEntityTargets->empty()) collisionEntityTargets.emplace();
}

// Targets are inherited on this side only. If class 7 targets class 12, a child of 7 also matches
// an entity of class 12, but an entity whose class merely inherits from 12 does not match. Key 0
// among the class targets matches every entity. A null map counts as having no targets.
bool EntityClass::collidesWith(const Entity& e) const
{
    auto count = [](const std::optional<std::map<int, int>>& map, int id) {
        if (!map) return 0;
        auto it = map->find(id);
        return it == map->end() ? 0 : it->second;
    };
    const auto* otherClass = e.get_entityClass();
    auto test = [&](const EntityClass& c) {
        return count(c.collisionClassTargets, 0) > 0 || count(c.collisionEntityTargets, e.get_id()) > 0 ||
               (otherClass && count(c.collisionClassTargets, otherClass->get_id()) > 0);
    };
    if (test(*this)) return true;
    bool hit = false;
    forEachAncestor([&](const EntityClass& c) {
        hit = test(c);
        return !hit;
    });
    return hit;
}

// ---- geometry ----------------------------------------------------------------------------------------------

void EntityClass::updateGeometry()
{
    const auto& bitmap = _image->bitmapData();
    if (!tileset)
        tileset = platform::display::Tileset::create(bitmap);
    else
        tileset->setBitmapData(bitmap);
    double w = _cols * app::Grid::get_size();
    double h = _rows * app::Grid::get_size();
    // Reusing a rectangle that already fits keeps repeated calls from adding identical ones and
    // leaves the index stable. A size change adds a new rectangle and moves the index to it.
    if (rectangleIndex > -1) {
        const auto* r = tileset->rectAt(rectangleIndex);
        if (r && r->x == 0 && r->y == 0 && r->width == w && r->height == h) return;
    }
    rectangleIndex = tileset->addRect(platform::geom::Rectangle(0, 0, w, h));
    _image->updateAnimationGeometry();
}

// The fields must be set before updateGeometry, which computes the frame from them, and the
// physics event comes last so listeners find the new geometry. The range of the arguments is not
// checked here, unlike in unmarshallFromJSON.
void EntityClass::setTileSize(int cols, int rows)
{
    if (cols == _cols && rows == _rows) return;
    _rows = rows;
    _cols = cols;
    updateGeometry();
    updatePhysics();
}

void EntityClass::setBitmapData(platform::display::BitmapDataPtr bitmap)
{
    _image->setBitmapData(std::move(bitmap));
    dispatchClassEvent(events::EntityClassEvent::BITMAP_CHANGED);
}

// Works on a clone of the class picture, so the entity gets an image object of its own.
std::shared_ptr<Entity> EntityClass::createEntity(int x, int y, bool center)
{
    auto img = _image->clone();
    // Shifts the position so that the middle of the bounds lands on (x, y). With x 100, width 32
    // and b.x 0 the result is 84; with b.x -16 it stays 100. Fractions are cut toward zero, so x 5
    // with width 15 gives -2.5 and is stored as -2.
    if (center) {
        const auto& b = img->bounds;
        x = int(std::trunc(x - b.width / 2 - b.x));
        y = int(std::trunc(y - b.height / 2 - b.y));
    }
    return Entity::create(sharedAs<EntityClass>(), x, y, img, GameAccess::levelId());
}

// ---- loading -----------------------------------------------------------------------------------------------

void EntityClass::loadAssets(bool force)
{
    loadInfo.assets = false;
    loadInfo.complete = false;
    if (!hasAnimations && !force) {
        loadPngs();
        return;
    }
    assetRestClient = server::RESTClient::create("asset_image", _id);
    assetRestClient->addEventListener(server::RESTClientEvent::SUCCESS, this, &EntityClass::animationLoadHandler);
    assetRestClient->addEventListener(server::RESTClientEvent::FAILURE, this, &EntityClass::animationLoadFailure);
    // The local copy keeps the client alive through invoke, even if a handler running inside it
    // replaces the member. The other requests in this class use the same pattern.
    auto client = assetRestClient;
    client->invoke("animations_for_entity_class");
}

// Tolerates bad data piece by piece: a record that is no object is skipped, a frame without
// numeric coordinates is dropped, and an animation without an offsets list is still added, with no
// frames. The rest of the list loads normally.
void EntityClass::animationLoadHandler(server::RESTClientEvent& event)
{
    auto self = sharedAs<EntityClass>();
    const auto* animations = Json::find(event.response, "animations");
    QLOG("LOADED ANIMATIONS:", animations ? Json::stringify(*animations) : std::string("null"));
    if (animations && !animations->is_null() && !animations->is_array())
        QLOG("ERROR: animations of ", toString(), " are not a list; none loaded");
    if (animations && animations->is_array()) {
        for (const auto& record : *animations) {
            if (!record.is_object()) {
                QLOG("ERROR: animation record of ", toString(), " is not an object, skipped");
                continue;
            }
            std::string name = Json::readString(record, "name", "null");
            const auto* delay = Json::find(record, "delay");
            // Without a usable delay the one-argument overload is called, leaving the delay to
            // Animation itself.
            auto anim = delay && !delay->is_null() ? assets::Animation::create(name, Json::toInt(*delay))
                                                   : assets::Animation::create(name);
            const auto* offsets = Json::find(record, "offsets");
            if (!offsets || !offsets->is_array()) {
                QLOG("ERROR: animation '", name, "' of ", toString(), " has no offsets list; loaded without frames");
            } else {
                for (const auto& o : *offsets) {
                    const auto* x = Json::find(o, "x");
                    const auto* y = Json::find(o, "y");
                    if (!x || !y || !x->is_number() || !y->is_number()) {
                        QLOG("ERROR: animation '", name, "' of ", toString(),
                             " has a frame without numeric x and y; "
                             "frame skipped: ",
                             Json::stringify(o));
                        continue;
                    }
                    anim->get_data()->frameOffsets.push_back({x->get<double>(), y->get<double>()});
                }
            }
            _image->insertAnimation(anim);
        }
    }
    // The sheet is requested only after the animations are in the image, because pngLoadHandler
    // checks their names to decide whether to keep the entire sheet.
    loadPngs();
}

// Marks the asset half as done without requesting the sheet, so the class keeps the picture it has
// and loading can still complete.
void EntityClass::animationLoadFailure(server::RESTClientEvent&)
{
    auto self = sharedAs<EntityClass>();
    QLOG("Error: unable to load animations for [", _id, "] ", _name);
    loadInfo.assets = true;
    checkLoadStatus();
}

// For author 5, game 9 and class id 3 the path ends in "/user_5/game_9/img_asset_3.png". It
// depends on _id, so the id must be set before the sheet is loaded.
std::string EntityClass::spriteSheetPath(int authorId, int gameId) const
{
    return "/assets/users/" + model::User::assetKey(authorId) + "/user_" + std::to_string(authorId) + "/game_" +
           std::to_string(gameId) + "/img_asset_" + std::to_string(_id) + ".png";
}

// Without a current world the version, author and game id are all taken as 0. The listener is
// attached before load, so a loader that finishes during the call is still heard.
void EntityClass::loadPngs()
{
    QLOG("load png asset for ", toString());
    auto* world = game::IWorld::get_current();
    loader = assets::AssetLoader::create();
    loader->assetVersion = world ? world->gameVersion : 0;
    loader->enqueue(spriteSheetPath(world ? world->authorId : 0, world ? world->id : 0), PNG_TAG);
    loader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, this, &EntityClass::pngLoadHandler);
    auto keep = loader;
    keep->load();
}

// Every outcome ends with the asset flag set: a missing or refused sheet leaves the previous
// picture in place instead of blocking the load.
void EntityClass::pngLoadHandler(platform::events::Event&)
{
    auto self = sharedAs<EntityClass>();
    // The loader is dropped below while it is still dispatching this event; it lives until its dispatch returns.
    auto keepLoader = loader;
    platform::display::BitmapDataPtr loaded;
    if (keepLoader && keepLoader->hasBitmapData(PNG_TAG)) loaded = keepLoader->getBitmapData(PNG_TAG);
    double w = _cols * app::Grid::get_size();
    double h = _rows * app::Grid::get_size();
    if (!loaded) {
        QLOG("Error: unable to find loaded PNG data!");
    } else if (w <= 0 || h <= 0 || w > MAX_FRAME_SIDE || h > MAX_FRAME_SIDE) {
        QLOG("ERROR: frame of ", toString(), " is ", w, " x ", h, " px; refused, default picture kept");
    } else {
        imageRect = platform::geom::Rectangle(0, 0, w, h);
        auto bitmap = _image->bitmapData();
        // A bitmap too small on either side is replaced by one of the frame's size. A large enough
        // one is copied at its own size, so it may stay bigger than the frame.
        if (!bitmap || w > bitmap->width() || h > bitmap->height())
            bitmap = platform::display::BitmapData::create(int(w), int(h), true, 0x00FFFFFF);
        else
            bitmap = bitmap->clone(); // the starting picture may be shared; the sheet goes into a copy
        // Takes only the top-left part of the sheet, as large as the target bitmap. The full sheet
        // is needed just for animated classes, which get it through set_spriteSheet below.
        bitmap->copyPixels(*loaded, platform::geom::Rectangle(0, 0, bitmap->width(), bitmap->height()), {0, 0});
        // Goes straight to the image and so sends no BITMAP_CHANGED, unlike the class's own
        // setBitmapData.
        _image->setBitmapData(bitmap);
        auto names = _image->get_animationNames();
        if (!names.empty()) {
            QLOG("this one has ", int(names.size()), " animations, keep entire sprite sheet");
            _image->set_spriteSheet(assets::SpriteSheet::fromLoadedData(*_image, *loaded));
            dynamicRender = true;
        }
        _image->cacheBounds();
    }
    if (keepLoader) keepLoader->cleanup();
    loader.reset();
    loadInfo.assets = true;
    checkLoadStatus();
}

void EntityClass::loadBehaviors()
{
    QLOG("load behaviors for:", toString());
    // Nothing to fetch, so this half finishes within the call. If the assets are done already,
    // COMPLETE is sent before loadBehaviors returns, so listeners must be attached beforehand.
    if (!behaviorComponent) {
        loadInfo.behaviors = true;
        checkLoadStatus();
        return;
    }
    loadInfo.behaviors = false;
    loadInfo.complete = false;
    behaviorRestClient = server::RESTClient::create("behavior", _id);
    behaviorRestClient->addEventListener(server::RESTClientEvent::SUCCESS, this, &EntityClass::behaviorLoadHandler);
    behaviorRestClient->addEventListener(server::RESTClientEvent::FAILURE, this, &EntityClass::behaviorLoadFailed);
    auto client = behaviorRestClient;
    client->invoke("for_entity_class");
}

void EntityClass::behaviorLoadHandler(server::RESTClientEvent& event)
{
    auto self = sharedAs<EntityClass>();
    if (event.response.is_null()) {
        // Counted as done, as a failed request is: a class left pending would keep the game from starting.
        QLOG("Error: loaded null behavior");
    } else {
        const auto* data = Json::find(event.response, "data");
        const auto* behavior = data ? Json::find(*data, "behavior") : nullptr;
        QLOG("loaded behavior for [", toString(), "]:", behavior ? Json::stringify(*behavior) : std::string("null"));
        addBehaviorsFromJSON(event.response, false);
    }
    loadInfo.behaviors = true;
    checkLoadStatus();
}

void EntityClass::behaviorLoadFailed(server::RESTClientEvent&)
{
    auto self = sharedAs<EntityClass>();
    QLOG("Error: unable to load behaviors for [", _id, "]");
    loadInfo.behaviors = true;
    checkLoadStatus();
}

// Called at the end of each half, in whichever order they finish; the later one does the work. The
// complete flag keeps COMPLETE from being sent twice for one load.
void EntityClass::checkLoadStatus()
{
    QLOG("LOADING > name:", _name, " assets:", loadInfo.assets, " behaviors:", loadInfo.behaviors);
    if (loadInfo.complete) return;
    if (!loadInfo.assets || !loadInfo.behaviors) return;
    // Geometry is built before COMPLETE, so listeners find a tileset and a valid rectangleIndex.
    // The flag is set before the dispatch too, which makes a nested call return early.
    updateGeometry();
    loadInfo.complete = true;
    platform::events::Event complete(platform::events::Event::COMPLETE);
    dispatchEvent(complete);
}

// Success and failure share one handler, so a check that ends either way produces one
// VersionCheckEvent.
void EntityClass::checkVersion()
{
    QLOG("Checking entity class ", _id, " to see if version is stale:", version);
    versionRestClient = server::RESTClient::create("entity_class", _id);
    versionRestClient->addEventListener(server::RESTClientEvent::SUCCESS, this, &EntityClass::onVersionCheck);
    versionRestClient->addEventListener(server::RESTClientEvent::FAILURE, this, &EntityClass::onVersionCheck);
    auto client = versionRestClient;
    client->invoke("version");
}

void EntityClass::onVersionCheck(server::RESTClientEvent& event)
{
    auto self = sharedAs<EntityClass>();
    auto client = versionRestClient;
    if (client) {
        client->removeEventListener(server::RESTClientEvent::SUCCESS, this, &EntityClass::onVersionCheck);
        client->removeEventListener(server::RESTClientEvent::FAILURE, this, &EntityClass::onVersionCheck);
    }
    bool failed = event.type() == server::RESTClientEvent::FAILURE;
    int remote = failed ? 0 : Json::toInt(event.response);
    QLOG("Version check complete. old: ", version, " new:", remote);
    // A check that could not be made cannot vouch for the copy: it counts as stale, whatever the version.
    if (failed) QLOG("ERROR: version check of ", toString(), " failed; treating the class as stale");
    // Any difference counts as stale, not just a newer remote copy: local 4 against remote 4 gives
    // false, against 3 or 5 gives true.
    events::VersionCheckEvent answer(failed || remote != version);
    // Dropped before the dispatch, so a listener that starts another check does not have its new
    // client wiped out here. onReload keeps the same order.
    versionRestClient.reset();
    dispatchEvent(answer);
}

// Fetches the record alone. Pictures and behaviours are not loaded again, and loadInfo stays as it
// is.
void EntityClass::reload()
{
    QLOG("reload stale entity class - ", _name);
    reloadRestClient = server::RESTClient::create("entity_class", _id);
    reloadRestClient->addEventListener(server::RESTClientEvent::SUCCESS, this, &EntityClass::onReload);
    reloadRestClient->addEventListener(server::RESTClientEvent::FAILURE, this, &EntityClass::onReload);
    auto client = reloadRestClient;
    client->invoke("fetch");
}

// COMPLETE is sent on failure as well, so whoever waits for the reload can go on; the event does
// not say whether the record was applied. It has the same type that checkLoadStatus uses, so a
// listener has to know which of the two it is waiting for.
void EntityClass::onReload(server::RESTClientEvent& event)
{
    auto self = sharedAs<EntityClass>();
    auto client = reloadRestClient;
    if (client) {
        client->removeEventListener(server::RESTClientEvent::SUCCESS, this, &EntityClass::onReload);
        client->removeEventListener(server::RESTClientEvent::FAILURE, this, &EntityClass::onReload);
    }
    const auto* record = Json::find(event.response, "entity_class");
    if (event.type() == server::RESTClientEvent::FAILURE)
        QLOG("ERROR: reload of ", toString(), " failed; the class is kept as it was");
    else if (!record || !record->is_object())
        QLOG("ERROR: reload of ", toString(), " brought no entity_class record; the class is kept as it was");
    else
        unmarshallFromJSON(*record);
    QLOG("Reload complete:", toString());
    reloadRestClient.reset();
    platform::events::Event complete(platform::events::Event::COMPLETE);
    dispatchEvent(complete);
}

// ---- release -----------------------------------------------------------------------------------------------

void EntityClass::cleanup()
{
    QLOG("cleanup class:", _name);
    auto self = sharedAs<EntityClass>();
    cleanupBehaviors();
    if (assetRestClient) assetRestClient->cleanup();
    if (_image) _image->cleanup();
    // A pass of this class may be running (its own graph released the game): its nodes wait for it to return.
    for (auto& n : triggers) logic::Delivery::retire(std::move(n));
    for (auto& n : mailboxes) logic::Delivery::retire(std::move(n));
    triggers.clear();
    mailboxes.clear();
    // Tells a think pass further up the stack to stop before its mailbox loop.
    _released = true;
    collisionClassTargets.reset();
    collisionEntityTargets.reset();
    if (behaviorRestClient) {
        // Listeners are removed before the client is cleaned up, so a late answer cannot reach the
        // behaviour handlers of a released class.
        behaviorRestClient->removeEventListener(server::RESTClientEvent::SUCCESS, this,
                                                &EntityClass::behaviorLoadHandler);
        behaviorRestClient->removeEventListener(server::RESTClientEvent::FAILURE, this,
                                                &EntityClass::behaviorLoadFailed);
        behaviorRestClient->cleanup();
        behaviorRestClient.reset();
    }
    if (loader) {
        loader->cleanup();
        loader.reset();
    }
}

std::string EntityClass::toString() const
{
    return "[EntityClass] " + _name + " id:" + std::to_string(_id) + " layer:" + std::to_string(_gameLayer);
}

} // namespace core
