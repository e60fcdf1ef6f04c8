/*
 * Runs a level's physics world: it builds bodies from an entity's class and image, steps them,
 * casts rays and draws them for debugging. init supplies the space and the drawing, which
 * stepping, casting and rendering use without a check. addBody guards buildBody, which picks the
 * shapes or has outlineBody trace them through BitmapDataIso and IsoBody, then puts the body into
 * the space, stores it in the entity's NapePhysics and tags it. The body's user data leads back to
 * the entity for raycast2 and debugDump.
 */
#include "sim/NapeSim.h"

#include "app/Builder.h"
#include "assets/Image.h"
#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "core/IParticle.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "platform/display/Lib.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/physics/Body.h"
#include "platform/physics/CbType.h"
#include "platform/physics/Circle.h"
#include "platform/physics/InteractionListener.h"
#include "platform/physics/Material.h"
#include "platform/physics/Polygon.h"
#include "platform/physics/ShapeDebug.h"
#include "platform/physics/Space.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "sim/BitmapDataIso.h"
#include "sim/IsoBody.h"
#include "sim/NapePhysics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

using platform::physics::Body;
using platform::physics::BodyType;
using platform::physics::Circle;
using platform::physics::Material;
using platform::physics::Polygon;
using platform::physics::Shape;
using platform::physics::Vec2;
using platform::runtime::NumberFormat;

namespace sim {

namespace {

// Game gravity times the factor, as a 32-bit product that wraps instead of overflowing.
double engineGravity(int game)
{
    return double(int32_t(uint32_t(game) * uint32_t(NapeSim::GRAVITY_FACTOR)));
}

} // namespace

// The constructor sets up only the slick material and the ray, so make worlds through here; init
// adds the space and the debug drawing.
std::shared_ptr<NapeSim> NapeSim::create()
{
    auto sim = std::make_shared<NapeSim>();
    sim->init();
    return sim;
}

NapeSim::NapeSim() : emptySLickMat(Material::create(0, 0, 0, 0.2, 0)), ray(Vec2(0, 0), Vec2(0, 0)) { }

NapeSim::~NapeSim()
{
    // Bodies keep a plain link to their space: take them out before the space goes.
    if (space) space->clear();
}

void NapeSim::init()
{
    auto* world = game::IWorld::get_current();
    if (!world) QLOG("Error: physics world made without a game, gravity 0");
    // Without a game the space is still made, with no gravity, so later calls have something to
    // work on.
    Vec2 gravity(engineGravity(world ? world->gravityX : 0), engineGravity(world ? world->gravityY : 0));
    space = platform::physics::Space::create(gravity);
    space->setWorldLinearDrag(_drag);
    space->setWorldAngularDrag(_drag);

    int width = app::Builder::WIDTH;
    int height = app::Builder::HEIGHT;
    // The builder's size stands in when there is no stage to measure.
    if (auto root = platform::display::Lib::current(); root && root->stage()) {
        width = root->stage()->stageWidth();
        height = root->stage()->stageHeight();
    }
    debug = platform::physics::ShapeDebug::create(width, height, 0xFFFFFFFF);
    debug->setThickness(1.0);
    debug->setDrawBodies(true);
    addChild(debug->display());
}

const std::shared_ptr<platform::physics::CbType>& NapeSim::get_collisionAny()
{
    // A function static, so all worlds share one tag and a listener made with it matches tagged
    // bodies in whichever world it is used.
    static const std::shared_ptr<platform::physics::CbType> any = platform::physics::CbType::create();
    return any;
}

double NapeSim::set_drag(double value)
{
    // NaN needs its own test because it compares false with everything and would pass both limits.
    // Infinity ends as 600, and the limited value is what the caller gets back.
    if (std::isnan(value) || value < 0) value = 0;
    if (value > 600) value = 600;
    if (_drag * DRAG_FACTOR == value) return value;
    _drag = value / DRAG_FACTOR;
    auto* world = game::IWorld::get_current();
    auto* level = world ? world->get_level() : nullptr;
    auto simulator = level ? level->get_simulator() : nullptr;
    // The new drag goes to the current level's world, looked up afresh, not necessarily to this
    // object.
    if (auto* sim = dynamic_cast<NapeSim*>(simulator.get()); sim && sim->space) {
        sim->space->setWorldAngularDrag(_drag);
        sim->space->setWorldLinearDrag(_drag);
    }
    return value;
}

void NapeSim::addParticle(const std::shared_ptr<core::IParticle>& particle, bool collides, bool solid)
{
    if (!particle || !particle->get_entity()) {
        QLOG("Error: cannot build a body for a particle without an entity");
        return;
    }
    addBody(particle->get_entity(), collides, solid);
}

// Reads the class without a null check; buildBody has made sure of it before calling. Values the
// engine could not take are logged and replaced, so a bad class setting still gives a body.
std::shared_ptr<Material> NapeSim::classMaterial(const core::IEntity& entity) const
{
    const auto* cls = entity.get_entityClass();
    double restitution = cls->restitution;
    double friction = cls->friction;
    double density = cls->density;
    if (!std::isfinite(restitution)) {
        QLOG("Error: restitution ", restitution, " of ", cls->toString(), " read as 0");
        restitution = 0;
    }
    if (!std::isfinite(friction) || friction < 0) {
        QLOG("Error: friction ", friction, " of ", cls->toString(), " read as 0");
        friction = 0;
    }
    if (!std::isfinite(density)) {
        QLOG("Error: density ", density, " of ", cls->toString(), " read as 0.1");
        density = 0.1;
    }
    // A friction of 0.5 is passed on as 0.5, 1 and 0.0005. A density of 0 or below is raised to
    // 0.1 without a log line.
    return Material::create(restitution * BOUNCE_FACTOR, friction, friction * 2, std::max(0.1, density),
                            friction * 0.001);
}

// Makes a complete new body that replaces the one buildBody started, so type, material and sensors
// are all set here. It throws when nothing could be traced, and buildBody then falls back to a
// circle.
std::shared_ptr<Body> NapeSim::outlineBody(const core::IEntity& entity, const std::shared_ptr<Material>& material,
                                           bool solid) const
{
    auto image = entity.get_image();
    BitmapDataIso iso(image->bitmapData());
    iso.bounds = platform::physics::AABB(image->bounds.x, image->bounds.y, image->bounds.width, image->bounds.height);
    // The lambda holds `iso` by reference, which is enough because the tracing is finished when
    // run returns.
    auto body = IsoBody::run([&iso](double x, double y) { return iso.iso(x, y); }, iso.bounds);
    body->setType(entity.get_entityClass()->get_moves() ? BodyType::DYNAMIC : BodyType::STATIC);
    // An outline without shapes has no bounds to align: the engine's refusal, raised here as its error.
    if (body->shapes().empty())
        throw platform::runtime::Error("Error: Body bounds only makes sense if it contains shapes");
    const auto box = body->bounds();
    const double w = image->bounds.width;
    const double h = image->bounds.height;
    // Moves the traced box's top-left corner to (-w/2, -h/2), the corner the rectangle collider
    // starts from. With the box at (10, 4) and an image of 40 x 20 the shift is (-30, -14) and the
    // corner lands on (-20, -10).
    body->translateShapes(Vec2(-(box.x + w / 2), -(box.y + h / 2)));
    body->setShapeMaterials(material);
    if (!solid) {
        // buildBody sets sensors only on shapes in its own list, which stays empty for a traced
        // body.
        for (const auto& shape : body->shapes()) shape->setSensorEnabled(true);
    }
    return body;
}

void NapeSim::addCollisionTypes(Body& body, const core::IEntity& entity)
{
    body.cbTypes().add(get_collisionAny());
    std::unordered_set<const core::IEntityClass*> met;
    // The body takes the tags of its class and of each ancestor, so a listener on a parent class
    // also meets entities of derived classes.
    for (const core::IEntityClass* cls = entity.get_entityClass(); cls; cls = cls->get_parent()) {
        // The set of visited classes ends the walk if the parent links form a loop.
        if (!met.insert(cls).second) {
            QLOG("Error: entity class ", cls->toString(), " is its own ancestor; its tags are added once");
            break;
        }
        body.cbTypes().add(cls->collisionType);
    }
}

void NapeSim::addBody(const std::shared_ptr<core::IEntity>& entity, bool collides, bool solid)
{
    // The engine raises on values it cannot take; none of that crosses into the entity.
    try {
        // Callers learn of a failure only from the log. The body is stored late in buildBody, so
        // an error before that leaves the NapePhysics as it was.
        buildBody(entity, collides, solid);
    } catch (const platform::runtime::Error& error) {
        QLOG("Error: cannot build a body for ", entity ? entity->toString() : std::string("null"), ": ", error.what());
    }
}

void NapeSim::buildBody(const std::shared_ptr<core::IEntity>& entity, bool collides, bool solid)
{
    if (!entity) {
        QLOG("Error: cannot build a body for a null entity");
        return;
    }
    auto* physics = dynamic_cast<NapePhysics*>(entity->physics.get());
    auto* cls = entity->get_entityClass();
    if (!physics || !cls) {
        QLOG("Error: cannot build a body for ", entity->toString(), " without ",
             physics ? "an entity class" : "a NapePhysics body object");
        return;
    }
    auto image = entity->get_image();
    if (!image) {
        QLOG("Error: cannot build a body for ", entity->toString(), " without an image");
        return;
    }

    // 1-4: collider kind (the default stays in the class), body type, material.
    if (!cls->collider) cls->collider = cls->get_moves() ? "circle" : "rectangle";
    const BodyType type = cls->get_moves() ? BodyType::DYNAMIC : BodyType::STATIC;
    auto body = Body::create(type);
    // The text "null" is read as no kind and takes the rectangle branch below, even for a moving
    // class. A kind that matches no branch leaves the body without shapes.
    const std::string kind = *cls->collider == "null" ? std::string() : *cls->collider;
    auto material = classMaterial(*entity);
    const double w = image->bounds.width;
    const double h = image->bounds.height;
    const double fallbackRadius = std::max(1, image->boundRadius);

    // 5: the shapes, first match wins.
    std::vector<std::shared_ptr<Shape>> shapes;
    // Tested before the kind: an attached entity gets this small circle whatever its class asks
    // for, and without the class material.
    if (entity->get_attachedTo()) {
        shapes.push_back(Circle::create(4));
    } else if (kind == "circle") {
        shapes.push_back(Circle::create(fallbackRadius, Vec2(), material));
    } else if (kind == "rectangle" || kind.empty()) {
        // The minimum of 1 keeps an empty image from giving a flat polygon: with w 0 it spans x
        // from 0 to 1.
        shapes.push_back(Polygon::rect(-w / 2, -h / 2, std::max(1.0, w), std::max(1.0, h), material));
    } else if (kind == "capsule") {
        // For 20 x 60: r is 10, r2 is 9, off1 is 20 and off2 is 21. The upper circle reaches -20 -
        // 10 = -30 and the lower 21 + 9 = 30, so the capsule fills the image's height. The middle
        // tapers from 20 wide at the top to 18 at the bottom.
        const int r = std::max(1, NumberFormat::toInt(w / 2));
        const int r2 = std::max(1, NumberFormat::toInt(r - 0.5));
        // Both offsets are at least 1, so the middle piece stays at least 2 high when the image is
        // wider than tall.
        const double off1 = std::max(1.0, h / 2 - r);
        const double off2 = std::max(1.0, h / 2 - r2);
        auto top = Circle::create(r, Vec2(), emptySLickMat);
        top->setLocalCOM(Vec2(0, -off1));
        // Only the lower circle carries the class material; the sides and top are slick, so class
        // friction acts at the foot.
        auto bottom = Circle::create(r2, Vec2(), material);
        bottom->setLocalCOM(Vec2(0, off2));
        auto middle =
            Polygon::create({Vec2(-r, -off1), Vec2(r, -off1), Vec2(r2, off2), Vec2(-r2, off2)}, emptySLickMat);
        shapes = {bottom, middle, top};
    } else if (kind == "polygon") {
        try {
            body = outlineBody(*entity, material, solid);
        } catch (const platform::runtime::Error& error) {
            QLOG("Exception - unable to create poly collider: ", error.what());
            // outlineBody threw before the assignment, so `body` is still the empty one made above
            // and can take this circle.
            shapes.push_back(Circle::create(fallbackRadius, Vec2(), material));
        }
    }

    // 6-9: position, shapes, rotation, gravity.
    const Vec2 position(entity->displayPos.x + image->boundCenter.x, entity->displayPos.y + image->boundCenter.y);
    if (position.isFinite()) {
        body->setPosition(position);
    } else {
        QLOG("Error: body of ", entity->toString(), " placed at the origin, its position is not finite");
    }
    // Empty after a successful trace, whose shapes are already on the body.
    for (const auto& shape : shapes) {
        body->addShape(shape);
        shape->setSensorEnabled(!solid);
    }
    QLOG("physics rotation enabled:", cls->get_physicsRotEnabled());
    body->setAllowRotation(cls->get_physicsRotEnabled());
    // Only the gravitational mass goes to zero: gravity stops pulling, while the body keeps its
    // ordinary mass for impulses and collisions.
    if (!cls->gravityEnabled) body->setGravMass(0);
    if (cls->uiGlobalLayer) body->setGravMass(0);

    // 10-14: into the space, onto the entity, tags.
    body->setSpace(space.get());
    physics->body = body;
    // The body holds the entity weakly and does not keep it alive. The void pointer is made from
    // an IEntity pointer, so readers must cast back to exactly that type.
    body->userData().entity = std::static_pointer_cast<void>(entity);
    // Written as a negation so that a NaN mass is logged too. The body stays in the space either
    // way.
    if (!(body->mass() > 0)) QLOG("Error: body has no mass:", entity->toString());
    // `collides` decides only about the tags that listeners match; whether the shapes block others
    // is up to `solid`.
    if (collides) addCollisionTypes(*body, *entity);
}

std::shared_ptr<core::IEntity> NapeSim::raycast(const math::Vector2D&, const math::Vector2D&, int)
{
    return nullptr;
}

std::shared_ptr<core::IEntity> NapeSim::raycast2(const math::Vector2D& origin, const math::Vector2D& direction,
                                                 int length, int targetClassId, int casterId)
{
    // The ray keeps its last origin and direction when given values it refuses: a cast from a value that is not
    // finite would otherwise answer for the previous cast's ray.
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(direction.x) ||
        !std::isfinite(direction.y)) {
        QLOG("Error: ray cast refused a value that is not a finite number: ", origin.x, ", ", origin.y, " towards ",
             direction.x, ", ", direction.y);
        return nullptr;
    }
    ray.setOrigin(Vec2(origin.x, origin.y));
    ray.setDirection(Vec2(direction.x, direction.y));
    // A negative length becomes 0.
    ray.setMaxDistance(std::max(0, length));
    std::shared_ptr<core::IEntity> answer;
    rayResultList.clear();
    try {
        space->rayMultiCast(ray, false, rayResultList);
    } catch (const platform::runtime::Error& error) {
        QLOG("Error: ray cast refused: ", error.what());
        return nullptr;
    }
    for (const auto& hit : rayResultList) {
        auto* body = hit.shape ? hit.shape->body() : nullptr;
        auto held = body ? body->userData().entity.lock() : nullptr;
        // A body whose entity is gone ends the visit with the answer so far.
        if (!held) break;
        auto entity = std::static_pointer_cast<core::IEntity>(held);
        // Skipped rather than ending the loop, since a ray that starts within the caster meets its
        // own body.
        if (entity->get_id() == casterId) continue;
        const auto* cls = entity->get_entityClass();
        // With target 0 an entity without a class is accepted as well. The loop goes on after a
        // match, so the last one in the list's order is the answer.
        if (targetClassId == 0 || (cls && (cls->get_id() == targetClassId || cls->inheritsFrom(targetClassId)))) {
            answer = entity;
        }
    }
    // The hits hold their shapes; let them go now rather than at the next cast.
    rayResultList.clear();
    return answer;
}

void NapeSim::cleanup()
{
    // The space itself stays and can take new bodies. NapePhysics objects keep their body
    // pointers.
    space->clear();
}

void NapeSim::destroyPhysics(core::IPhysics* physics)
{
    if (!physics) {
        QLOG("ERROR: cannot remove null Nape physics body");
        return;
    }
    auto* nape = dynamic_cast<NapePhysics*>(physics);
    if (!nape || !nape->body) {
        QLOG("ERROR: unable to remove physics from Nape Sim");
        return;
    }
    // The NapePhysics keeps its body, so set_active(true) can bring it back later.
    nape->body->setSpace(nullptr);
}

void NapeSim::update()
{
    // The step is the same whatever time has passed, so the speed of the simulation follows how
    // often this is called.
    space->step(STEP);
}

void NapeSim::render()
{
    // Without the clear, the outlines of earlier frames would remain under the new ones.
    debug->clear();
    debug->draw(*space);
    debug->flush();
}

void NapeSim::debugDump() const
{
    QLOG("DUMP NAPE SPACE:");
    for (const auto& body : space->bodies()) {
        // The locked pointer keeps the entity alive while its text is made; an entity already gone
        // is shown as "null".
        auto held = body->userData().entity.lock();
        auto entity = std::static_pointer_cast<core::IEntity>(held);
        QLOG("  BODY => ", body->toString(), " - ", entity ? entity->toString() : std::string("null"));
    }
    for (const auto& listener : space->listeners()) QLOG("  LISTENER => ", listener->toString());
}

} // namespace sim
