#include "platform/physics/Body.h"

#include "platform/physics/EngineCallbacks.h"
#include "platform/physics/Space.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Refusal.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace platform::physics {

namespace {

cpBodyType engineType(BodyType type)
{
    switch (type) {
    case BodyType::STATIC:
        return CP_BODY_TYPE_STATIC;
    case BodyType::KINEMATIC:
        return CP_BODY_TYPE_KINEMATIC;
    case BodyType::DYNAMIC:
        break;
    }
    return CP_BODY_TYPE_DYNAMIC;
}

} // namespace

std::shared_ptr<Body> Body::create(BodyType type, Vec2 position)
{
    // A refused position leaves the body at the origin.
    if (!runtime::Refusal::guard([&] { Vec2::requireFinite(position, "Body::position"); })) position = Vec2();
    return std::shared_ptr<Body>(new Body(type, position));
}

Body::Body(BodyType type, Vec2 position) : _type(type)
{
    static std::uint64_t next = 1;
    _id = next++;
    _cp = cpBodyNew(0.0, 0.0);
    cpBodySetUserData(_cp, this);
    cpBodySetVelocityUpdateFunc(_cp, &EngineCallbacks::velocity);
    if (type != BodyType::DYNAMIC) cpBodySetType(_cp, engineType(type));
    cpBodySetPosition(_cp, cpv(position.x, position.y));
}

Body::~Body()
{
    // A space holds its bodies, so a body that dies is in none.
    for (auto& shape : _shapes) shape->detach();
    _shapes.clear();
    cpBodyFree(_cp);
}

void Body::setType(BodyType type)
{
    if (type == _type) return;
    if (_space && _space->isStepping()) {
        QLOG("ERROR: cannot change a body's type while its space steps; the body stays ", bodyTypeName(_type));
        return;
    }
    cpVect v = cpBodyGetVelocity(_cp);
    cpFloat w = cpBodyGetAngularVelocity(_cp);
    _type = type;
    // The engine moves the body between its lists by type and loses track of one that sleeps: wake it (or,
    // for a static body, whatever rests on it) first.
    if (_inEngine) {
        if (cpBodyGetType(_cp) == CP_BODY_TYPE_STATIC)
            cpBodyActivateStatic(_cp, nullptr);
        else
            cpBodyActivate(_cp);
    }
    // A dynamic body without mass must leave the engine before the engine sees it.
    if (_inEngine && !wantsEngine()) leaveEngine();
    cpBodySetType(_cp, engineType(type));
    if (type != BodyType::STATIC) {
        // The engine zeroes the velocities of a body made kinematic; keep them, it moves by them.
        cpBodySetVelocity(_cp, v);
        cpBodySetAngularVelocity(_cp, w);
    }
    applyRotationLock();
    syncEngine();
}

Vec2 Body::position() const
{
    cpVect p = cpBodyGetPosition(_cp);
    return Vec2(p.x, p.y);
}

void Body::requireMovable(const char* what) const
{
    if (_type == BodyType::STATIC && _space)
        throw runtime::Error(std::string("Error: Cannot ") + what + " a static body once it is inside a Space");
}

void Body::setPosition(Vec2 position)
{
    runtime::Refusal::guard([&] {
        Vec2::requireFinite(position, "Body::position");
        requireMovable("move");
        cpBodySetPosition(_cp, cpv(position.x, position.y));
    });
}

Vec2 Body::velocity() const
{
    cpVect v = cpBodyGetVelocity(_cp);
    return Vec2(v.x, v.y);
}

void Body::setVelocity(Vec2 velocity)
{
    runtime::Refusal::guard([&] {
        Vec2::requireFinite(velocity, "Body::velocity");
        if (_type == BodyType::STATIC) throw runtime::Error("Error: Cannot give a static body a velocity");
        cpBodySetVelocity(_cp, cpv(velocity.x, velocity.y));
    });
}

double Body::rotation() const
{
    return cpBodyGetAngle(_cp);
}

void Body::setRotation(double radians)
{
    runtime::Refusal::guard([&] {
        Vec2::requireFinite(radians, "Body::rotation");
        requireMovable("rotate");
        cpBodySetAngle(_cp, radians);
    });
}

double Body::angularVel() const
{
    return cpBodyGetAngularVelocity(_cp);
}

void Body::setAngularVel(double radiansPerSecond)
{
    runtime::Refusal::guard([&] {
        Vec2::requireFinite(radiansPerSecond, "Body::angularVel");
        if (_type == BodyType::STATIC) throw runtime::Error("Error: Cannot give a static body a velocity");
        cpBodySetAngularVelocity(_cp, radiansPerSecond);
    });
}

Vec2 Body::force() const
{
    cpVect f = cpBodyGetForce(_cp);
    return Vec2(f.x, f.y);
}

void Body::applyForce(Vec2 force)
{
    runtime::Refusal::guard([&] {
        Vec2::requireFinite(force, "Body::force");
        if (_type != BodyType::DYNAMIC || !_inEngine) return;
        cpBodyApplyForceAtWorldPoint(_cp, cpv(force.x, force.y),
                                     cpBodyLocalToWorld(_cp, cpBodyGetCenterOfGravity(_cp)));
    });
}

void Body::setAllowRotation(bool allow)
{
    if (allow == _allowRotation) return;
    _allowRotation = allow;
    applyRotationLock();
}

void Body::applyRotationLock()
{
    if (_type != BodyType::DYNAMIC || !_inEngine) return;
    if (!_allowRotation) {
        cpBodySetMoment(_cp, INFINITY);
        return;
    }
    // Rewriting a density makes the engine derive mass and moment from the shapes again.
    for (const auto& shape : _shapes)
        if (!shape->engineShapes().empty()) {
            cpShape* first = shape->engineShapes().front();
            cpShapeSetDensity(first, cpShapeGetDensity(first));
            return;
        }
}

double Body::gravMass() const
{
    return _gravMass ? *_gravMass : mass();
}

void Body::setGravMass(double mass)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(mass, "Body::gravMass");
        Vec2::requireFinite(mass, "Body::gravMass");
        _gravMass = mass;
    });
}

bool Body::isSleeping() const
{
    return _inEngine && cpBodyIsSleeping(_cp);
}

Body::Motion Body::motion() const
{
    // The fields the engine's getters read, the position as cpBodyGetPosition computes it, in one call rather
    // than four through the library's entry points.
    cpVect p = cpTransformPoint(_cp->transform, cpvzero);
    Motion m;
    m.position = Vec2(p.x, p.y);
    m.velocity = Vec2(_cp->v.x, _cp->v.y);
    m.rotation = _cp->a;
    m.sleeping = _inEngine && _cp->sleeping.root != nullptr;
    return m;
}

double Body::mass() const
{
    double sum = 0.0;
    for (const auto& shape : _shapes) sum += shape->area() * shape->material()->density();
    return sum;
}

double Body::inertia() const
{
    if (!_allowRotation && _type == BodyType::DYNAMIC) return INFINITY;
    // Parallel-axis sum over the engine shapes, which know their own moment about their centre.
    double m = 0.0;
    cpVect cog = cpvzero;
    for (const auto& shape : _shapes)
        for (cpShape* part : shape->engineShapes()) {
            double pm = cpShapeGetMass(part);
            cog = cpvadd(cog, cpvmult(cpShapeGetCenterOfGravity(part), pm));
            m += pm;
        }
    if (m <= 0.0) return 0.0;
    cog = cpvmult(cog, 1.0 / m);
    double i = 0.0;
    for (const auto& shape : _shapes)
        for (cpShape* part : shape->engineShapes())
            i += cpShapeGetMoment(part) + cpShapeGetMass(part) * cpvdistsq(cpShapeGetCenterOfGravity(part), cog);
    return i;
}

void Body::applyImpulse(Vec2 impulse, const Vec2* pos, bool sleepable)
{
    runtime::Refusal::guard([&] {
        Vec2::requireFinite(impulse, "Body::applyImpulse impulse");
        if (pos) Vec2::requireFinite(*pos, "Body::applyImpulse position");
        if (_type != BodyType::DYNAMIC) return;
        double m = mass();
        if (!(m > 0.0)) return;
        cpBody* b = _cp;
        double mInv = _inEngine ? b->m_inv : 1.0 / m;
        cpVect v = cpvadd(b->v, cpvmult(cpv(impulse.x, impulse.y), mInv));
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            throw runtime::Error("Error: Body::applyImpulse: the impulse would give an infinite velocity; velocities "
                                 "must be finite");
        if (!_inEngine) {
            // Outside a space the engine has not derived mass and moment; a push at the centre is all that is defined.
            b->v = v;
            return;
        }
        // Written directly: the engine's own impulse call would wake a sleeping body even when it may sleep on.
        cpVect at = pos ? cpv(pos->x, pos->y) : cpBodyLocalToWorld(b, b->cog);
        cpVect r = cpvsub(at, cpTransformPoint(b->transform, b->cog));
        double w = b->w + b->i_inv * cpvcross(r, cpv(impulse.x, impulse.y));
        if (!std::isfinite(w))
            throw runtime::Error(
                "Error: Body::applyImpulse: the impulse would give an infinite spin; velocities must be "
                "finite");
        b->v = v;
        b->w = w;
        if (!sleepable) cpBodyActivate(b);
    });
}

void Body::setSpace(Space* space)
{
    if (space == _space) return;
    auto self = shared_from_this();
    if (space)
        space->addBody(self);
    else
        _space->removeBody(self);
}

void Body::addShape(const std::shared_ptr<Shape>& shape)
{
    if (!shape) {
        QLOG("ERROR: cannot add a null shape to a body");
        return;
    }
    if (shape->body() == this) return;
    if (_space && _space->isStepping()) {
        QLOG("ERROR: cannot add a shape while the space steps");
        return;
    }
    auto keep = shape;
    if (Body* other = shape->body()) {
        auto it = std::find(other->_shapes.begin(), other->_shapes.end(), shape);
        if (it != other->_shapes.end()) {
            other->_shapes.erase(it);
            shape->detach();
            other->shapesChanged();
        }
    }
    _shapes.push_back(shape);
    shape->attach(this);
    writeFilters();
    if (_inEngine) {
        cpSpace* cps = _space->engineSpace();
        for (cpShape* part : shape->engineShapes()) cpSpaceAddShape(cps, part);
    }
    shapesChanged();
}

void Body::removeShape(const std::shared_ptr<Shape>& shape)
{
    auto it = std::find(_shapes.begin(), _shapes.end(), shape);
    if (it == _shapes.end()) {
        QLOG("ERROR: the shape does not belong to this body; nothing removed");
        return;
    }
    if (_space && _space->isStepping()) {
        QLOG("ERROR: cannot remove a shape while the space steps");
        return;
    }
    auto keep = shape;
    _shapes.erase(it);
    shape->detach();
    shapesChanged();
}

void Body::shapeLeaving(Shape* shape)
{
    if (!_inEngine) return;
    cpSpace* cps = _space->engineSpace();
    for (cpShape* part : shape->engineShapes())
        if (cpSpaceContainsShape(cps, part)) cpSpaceRemoveShape(cps, part);
}

void Body::shapesChanged()
{
    syncEngine();
    if (!_inEngine) return;
    applyRotationLock();
    if (_type == BodyType::STATIC) cpSpaceReindexShapesForBody(_space->engineSpace(), _cp);
}

void Body::tagsChanged()
{
    refreshFilters();
    if (_space) _space->matchesChanged();
}

namespace {
// Engine category of the shapes of a body without tags, while no listener of its space hears such bodies.
constexpr cpBitmask UNTAGGED = cpBitmask(1) << 31;
} // namespace

bool Body::writeFilters()
{
    // A listener names a tag on at least one side, so a pair of two untagged bodies reaches no listener; when
    // one of the two shapes is a sensor the pair exerts no force either. The engine leaves such pairs out
    // before its narrow phase: the untagged shapes share one category, which untagged sensors do not accept.
    bool quiet = _space && _space->_untaggedUnheard && _cbTypes.empty();
    bool opened = false;
    for (const auto& shape : _shapes)
        for (cpShape* part : shape->engineShapes()) {
            cpShapeFilter want = CP_SHAPE_FILTER_ALL;
            if (quiet) {
                want.categories = UNTAGGED;
                if (shape->sensorEnabled()) want.mask = ~UNTAGGED;
            }
            const cpShapeFilter& have = part->filter;
            if (have.categories == want.categories && have.mask == want.mask) continue;
            opened = opened || ((want.categories & ~have.categories) | (want.mask & ~have.mask)) != 0;
            // Written directly: the engine's setter wakes the body, which a change of tags never did.
            part->filter = want;
        }
    return opened;
}

void Body::refreshFilters()
{
    if (writeFilters() && _inEngine) wakeOverlaps();
}

void Body::wakeOverlaps()
{
    // The engine looks again at the pairs of a shape only while one of the two bodies is awake: wake this
    // body and every sleeping body its shapes overlap, so that pairs left out until now begin in the next step.
    cpSpace* cps = _space->engineSpace();
    if (_type == BodyType::DYNAMIC) cpBodyActivate(_cp);
    for (const auto& shape : _shapes)
        for (cpShape* part : shape->engineShapes())
            cpSpaceShapeQuery(
                cps, part,
                [](cpShape* other, cpContactPointSet*, void* self) {
                    cpBody* body = cpShapeGetBody(other);
                    if (body != self && cpBodyGetType(body) == CP_BODY_TYPE_DYNAMIC && cpBodyIsSleeping(body))
                        cpBodyActivate(body);
                },
                _cp);
}

bool Body::wantsEngine() const
{
    if (!_space) return false;
    return _type != BodyType::DYNAMIC || mass() > 0.0;
}

void Body::syncEngine()
{
    bool want = wantsEngine();
    if (want && !_inEngine)
        joinEngine();
    else if (!want && _inEngine)
        leaveEngine();
}

void Body::joinEngine()
{
    cpSpace* cps = _space->engineSpace();
    cpSpaceAddBody(cps, _cp);
    _inEngine = true;
    writeFilters();
    for (const auto& shape : _shapes)
        for (cpShape* part : shape->engineShapes()) cpSpaceAddShape(cps, part);
    applyRotationLock();
}

void Body::leaveEngine()
{
    cpSpace* cps = _space->engineSpace();
    for (const auto& shape : _shapes)
        for (cpShape* part : shape->engineShapes())
            if (cpSpaceContainsShape(cps, part)) cpSpaceRemoveShape(cps, part);
    if (cpSpaceContainsBody(cps, _cp)) cpSpaceRemoveBody(cps, _cp);
    _inEngine = false;
}

AABB Body::bounds() const
{
    if (_shapes.empty()) {
        // Refused: a body without shapes answers with an empty box at its position.
        runtime::Refusal::refuse("Error: Body bounds only makes sense if it contains shapes");
        Vec2 p = position();
        return AABB(p.x, p.y, 0, 0);
    }
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (const auto& shape : _shapes) {
        AABB b = shape->bounds();
        minX = std::min(minX, b.minX());
        minY = std::min(minY, b.minY());
        maxX = std::max(maxX, b.maxX());
        maxY = std::max(maxY, b.maxY());
    }
    return AABB(minX, minY, maxX - minX, maxY - minY);
}

void Body::translateShapes(Vec2 offset)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(offset, "Body::translateShapes");
        Vec2::requireFinite(offset, "Body::translateShapes");
        for (const auto& shape : _shapes) shape->translate(offset);
    });
}

void Body::rotateShapes(double radians)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(radians, "Body::rotateShapes angle");
        Vec2::requireFinite(radians, "Body::rotateShapes angle");
        for (const auto& shape : _shapes) shape->rotate(radians);
    });
}

void Body::scaleShapes(double sx, double sy)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(Vec2(sx, sy), "Body::scaleShapes");
        if (sx == 0.0 || sy == 0.0 || !std::isfinite(sx) || !std::isfinite(sy))
            throw runtime::Error("Error: Cannot scale a shape by a zero or infinite factor");
        for (const auto& shape : _shapes)
            if (shape->isCircle() && std::fabs(sx) != std::fabs(sy))
                throw runtime::Error("Error: Cannot non-uniformly scale a circle");
        for (const auto& shape : _shapes) shape->scale(sx, sy);
    });
}

void Body::setShapeMaterials(const std::shared_ptr<Material>& material)
{
    if (!material) {
        QLOG("ERROR: cannot give a body's shapes a null material");
        return;
    }
    for (const auto& shape : _shapes) shape->setMaterial(material);
}

std::string Body::toString() const
{
    std::ostringstream out;
    out << "Body#" << _id << "(" << bodyTypeName(_type) << " position: " << position().toString()
        << " shapes: " << _shapes.size() << ")";
    return out.str();
}

} // namespace platform::physics
