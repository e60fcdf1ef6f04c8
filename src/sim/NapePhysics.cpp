/*
 * Answers an entity's movement calls by reading and writing one engine body, which NapeSim's
 * buildBody stores in `body`. The moving, scaling and velocity setters pass usable first, because
 * makeMovable dereferences the body unchecked. Position reads share `_pos`, the raw place, and
 * `_origin`, the filtered one. applyState takes in a replicated state and keeps the jump in
 * networkError, which updateNetworkError shrinks call by call.
 */
#include "sim/NapePhysics.h"

#include "app/Grid.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "platform/display/DisplayObject.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "platform/physics/Space.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "sim/NapeSim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::physics::BodyType;
using platform::physics::Vec2;
using platform::runtime::NumberFormat;

namespace sim {

NapePhysics::NapePhysics(int x, int y) : _pos(x, y), _origin(x, y)
{
    networkError = math::Vector2D(0, 0);
    // A long long here makes the sums below 64-bit, so an x or y near the int limit does not
    // overflow.
    const long long half = app::Grid::halfSize;
    initialPosition = math::Vector2D(double(x + half) / PHYS_SCALE, double(y + half) / PHYS_SCALE);
}

// The pointer is borrowed: the simulator owns the space, so use it at once and do not store it.
platform::physics::Space* NapePhysics::levelSpace(const char* what)
{
    auto* world = game::IWorld::get_current();
    auto* level = world ? world->get_level() : nullptr;
    auto simulator = level ? level->get_simulator() : nullptr;
    auto* sim = dynamic_cast<NapeSim*>(simulator.get());
    if (!sim || !sim->space) {
        QLOG("Error: ", what, " needs a current level with a physics world");
        return nullptr;
    }
    return sim->space.get();
}

bool NapePhysics::usable(const char* what, double a, double b) const
{
    if (!std::isfinite(a) || !std::isfinite(b)) {
        QLOG("Error: ", what, " refused a value that is not a finite number: ", a, ", ", b);
        return false;
    }
    if (!body) {
        QLOG("Error: ", what, " on a body object without a body");
        return false;
    }
    return true;
}

void NapePhysics::makeMovable()
{
    // A static body cannot be moved inside a space; once moved through here it stays kinematic.
    if (body->isStatic()) body->setType(BodyType::KINEMATIC);
}

// Takes the raw body position, without the filter of get_pos and without the network error.
void NapePhysics::updateImageContainer(platform::display::DisplayObject& container)
{
    if (!body) return;
    auto p = body->position();
    container.setX(p.x);
    container.setY(p.y);
}

int NapePhysics::get_rot()
{
    // A compound shape answers the angle last given to set_rot, whatever the rotation of its body.
    if (compoundShape || !body) return _rot;
    return degrees(body->rotation());
}

int NapePhysics::degrees(double radians)
{
    // Adding 0.5 before the floor sends -1.5 to -1, where std::round would give -2. Full turns are
    // kept: two turns give 720.
    return NumberFormat::toInt(std::floor(radians * 180 / std::numbers::pi + 0.5));
}

int NapePhysics::set_rot(int v)
{
    // Stored before the checks, so the angle is remembered even without a body. A static body is
    // not turned, nor made kinematic as in moveTo.
    _rot = v;
    if (!body || body->isStatic()) return v;
    body->setRotation(v * (std::numbers::pi / 180));
    return v;
}

const math::Vector2D& NapePhysics::get_pos()
{
    if (!body) {
        QLOG("Warning - attempt to fetch position from null body");
        return _origin;
    }
    auto p = body->position();
    _pos.x = p.x;
    _pos.y = p.y;
    // Each axis is compared with the last answered value, not the last read one, so slow drift
    // adds up until it shows. From 100, a body at 100.6 still answers 100; at 101.2 the answer
    // becomes 101.2, not a rounded 101.
    if (std::abs(_pos.x - _origin.x) >= 1) _origin.x = _pos.x;
    if (std::abs(_pos.y - _origin.y) >= 1) _origin.y = _pos.y;
    return _origin;
}

// The reference is to `_pos`, which get_pos and readState overwrite too; copy it to keep a value.
const math::Vector2D& NapePhysics::get_fastPos()
{
    if (body) {
        auto p = body->position();
        _pos.x = p.x;
        _pos.y = p.y;
    }
    return _pos;
}

void NapePhysics::moveTo(double x, double y, bool zeroVelocity)
{
    if (!usable("moveTo", x, y)) return;
    makeMovable();
    body->setPosition(Vec2(x, y));
    if (zeroVelocity) body->setVelocity(Vec2(0, 0));
}

bool NapePhysics::scale(double sx, double sy)
{
    if (!usable("scale", sx, sy)) return false;
    makeMovable();
    // The floor of 0.01 also keeps the divisions below away from zero, since these values become
    // the next divisors.
    sx = std::max(sx, 0.01);
    sy = std::max(sy, 0.01);
    // Circles take only equal factors: a body holding one scales by the larger on both axes.
    const auto& shapes = body->shapes();
    if (std::any_of(shapes.begin(), shapes.end(), [](const auto& s) { return s->isCircle(); })) {
        sx = sy = std::max(sx, sy);
    }
    // Compared after the circle rule, so on a body with a circle (2, 1) followed by (1, 2) is no
    // change: both mean 2 on both axes.
    if (sx == lastScaleX && sy == lastScaleY) return false;
    // Callers give absolute factors but the engine scales what is there: going from 2 to 3 passes
    // on 1.5.
    const double rx = sx / lastScaleX;
    lastScaleX = sx;
    const double ry = sy / lastScaleY;
    lastScaleY = sy;
    body->scaleShapes(rx, ry);
    return true;
}

void NapePhysics::applyImpulse(double ix, double iy)
{
    if (!usable("applyImpulse", ix, iy)) return;
    body->applyImpulse(Vec2(ix * FORCE_SCALE, iy * FORCE_SCALE));
}

void NapePhysics::applyForce(double fx, double fy)
{
    if (!usable("applyForce", fx, fy)) return;
    // Each call is one impulse, so a lasting push needs a call per step and its strength follows
    // the number of calls.
    body->applyImpulse(Vec2(fx * MOTOR_SCALE, fy * MOTOR_SCALE));
}

double NapePhysics::set_velocityX(double v)
{
    setVelocityAxis("set_velocityX", v, true);
    return v;
}

double NapePhysics::set_velocityY(double v)
{
    setVelocityAxis("set_velocityY", v, false);
    return v;
}

// The whole velocity is read, one part replaced and both written back. A v of 10 becomes 273 in
// the engine.
void NapePhysics::setVelocityAxis(const char* what, double v, bool horizontal)
{
    if (!usable(what, v)) return;
    makeMovable();
    Vec2 velocity = body->velocity();
    (horizontal ? velocity.x : velocity.y) = v * FORCE_SCALE;
    body->setVelocity(velocity);
}

void NapePhysics::getLinearVelocity(math::Vector2D& out)
{
    // Without a body `out` keeps the caller's values, so it must be initialised beforehand.
    if (!body) return;
    auto v = body->velocity();
    out.x = v.x / FORCE_SCALE;
    out.y = v.y / FORCE_SCALE;
}

bool NapePhysics::readState(double& x, double& y, double& velocityX, double& velocityY, int& rot, bool evenAsleep)
{
    // Without a body the accessors log and keep what they have; the interface's reading does just that.
    if (!body) return IPhysics::readState(x, y, velocityX, velocityY, rot, evenAsleep);
    // As get_sleeping, get_pos, getLinearVelocity and get_rot read them, with one call into the platform layer
    // for the lot rather than one each. Each axis is handled on its own: written as pairs, the compiler packs
    // the two halves through memory and the load of the pair waits on both stores.
    const auto motion = body->motion();
    // Leaves before anything is written, so for a sleeping or detached body the caller's variables
    // and the position filter stay as they were.
    if (!evenAsleep && (!body->space() || motion.sleeping)) return false;
    const auto& p = motion.position;
    _pos.x = p.x;
    if (std::abs(p.x - _origin.x) >= 1) _origin.x = p.x;
    _pos.y = p.y;
    if (std::abs(p.y - _origin.y) >= 1) _origin.y = p.y;
    x = _origin.x;
    y = _origin.y;
    velocityX = motion.velocity.x / FORCE_SCALE;
    velocityY = motion.velocity.y / FORCE_SCALE;
    rot = compoundShape ? _rot : degrees(motion.rotation);
    return true;
}

bool NapePhysics::set_bullet(bool v)
{
    if (body) body->setBullet(v);
    return v;
}

bool NapePhysics::get_active()
{
    return body && body->space() != nullptr;
}

bool NapePhysics::set_active(bool v)
{
    // Without a body get_active is false, so switching off returns quietly here and only switching
    // on is logged.
    if (v == get_active()) return v;
    if (!body) {
        QLOG("Error: set_active on a body object without a body");
        return v;
    }
    if (!v) {
        body->setSpace(nullptr);
        return v;
    }
    // The body joins the current level's space, which need not be the one it left. If there is
    // none, v is still answered and get_active stays false.
    if (auto* space = levelSpace("set_active(true)")) body->setSpace(space);
    return v;
}

bool NapePhysics::get_sleeping()
{
    // A body outside a space counts as asleep; the first test also guards the dereference.
    return !get_active() || body->isSleeping();
}

void NapePhysics::reset()
{
    if (!body || body->isStatic()) return;
    if (!initialPosition) {
        QLOG("Error: reset on a body object without an initial position");
        return;
    }
    // Checked before anything changes, so a body that cannot be put back into a space keeps its
    // place and motion.
    if (!get_active() && !levelSpace("reset")) return;
    body->setPosition(Vec2(initialPosition->x, initialPosition->y));
    body->setRotation(0);
    body->setVelocity(Vec2(0, 0));
    body->setAngularVel(0);
    set_active(true);
}

void NapePhysics::cleanup()
{
    // Only lets go of the body. Call NapeSim's destroyPhysics before this if it must leave the
    // space, as that needs `body` still set.
    body.reset();
    initialPosition.reset();
}

bool NapePhysics::addCbType(const std::shared_ptr<platform::physics::CbType>& type)
{
    return body && body->cbTypes().add(type);
}

void NapePhysics::updateNetworkError()
{
    networkError.x *= NETWORK_ERROR_SCALE;
    networkError.y *= NETWORK_ERROR_SCALE;
    // Scaling alone would never reach zero soon, and hasNetworkError tests for exactly zero. An
    // error of 10 is about 0.13 after ten calls and snaps to 0 on the eleventh.
    if (networkError.x > -NETWORK_ERROR_EPSILON && networkError.x < NETWORK_ERROR_EPSILON) networkError.x = 0;
    if (networkError.y > -NETWORK_ERROR_EPSILON && networkError.y < NETWORK_ERROR_EPSILON) networkError.y = 0;
}

bool NapePhysics::hasNetworkError()
{
    return networkError.x != 0 || networkError.y != 0;
}

void NapePhysics::applyState(double x, double y, int rot, double vx, double vy)
{
    if (!usable("applyState", x, y) || !usable("applyState", vx, vy)) return;
    const math::Vector2D& p = get_fastPos();
    if (p.x == x && p.y == y) return;
    // Keeps position plus error unchanged across the jump: at 100 with error 2, a state at 90
    // makes the error 12, and both sums are 102. It has to use the position read before moveTo.
    networkError.x = p.x + networkError.x - x;
    networkError.y = p.y + networkError.y - y;
    moveTo(x, y, false);
    if (rot != 0) set_rot(rot);
    body->setVelocity(Vec2(vx * FORCE_SCALE, vy * FORCE_SCALE));
}

} // namespace sim
