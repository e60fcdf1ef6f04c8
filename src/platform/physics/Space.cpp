/*
 * Wraps a Chipmunk space and turns its shape contacts into begin, ongoing and end callbacks for
 * listeners. During cpSpaceStep() the engine callbacks count touching shapes per body pair in
 * _pairs and record changes as transitions. Once the engine returns, step() matches these against
 * the listeners, delivers the resulting callbacks and applies the body changes that handlers asked
 * for. Adding, removing or clearing bodies while _stepping or _delivering is set goes to
 * _deferred, so the engine and the pair map do not change under a running loop. Bodies and
 * listeners point back through a raw _space, which is reset when they leave.
 */
#include "platform/physics/Space.h"

#include "platform/physics/EngineCallbacks.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Refusal.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

namespace platform::physics {

namespace {

// Relies on the engine body's user data holding its Body; the result is null if none was set.
Body* bodyOf(cpShape* shape)
{
    return static_cast<Body*>(cpBodyGetUserData(cpShapeGetBody(shape)));
}

Space* spaceOf(cpSpace* space)
{
    return static_cast<Space*>(cpSpaceGetUserData(space));
}

// How often delivery may be followed by deferred changes that produce new interactions in one step.
constexpr int MAX_DELIVERY_ROUNDS = 8;

} // namespace

// --- engine callbacks ---

void EngineCallbacks::velocity(cpBody* cpb, cpVect gravity, cpFloat, cpFloat dt)
{
    // Kinematic and static bodies keep the velocity they were given, untouched by gravity and
    // drag.
    if (cpBodyGetType(cpb) != CP_BODY_TYPE_DYNAMIC) return;
    Body* body = static_cast<Body*>(cpb->userData);
    Space* space = body->_space;
    cpVect g = gravity;
    if (body->_gravMass) {
        double m = cpb->m;
        // The engine applies gravity as an acceleration, so a separate gravitational mass is
        // scaled in by its ratio to the real mass. With 2 against a mass of 4, the body falls at
        // half the gravity. A zero or infinite mass gets no gravity, which keeps the division
        // finite.
        g = (m > 0.0 && std::isfinite(m)) ? cpvmult(gravity, *body->_gravMass / m) : cpvzero;
    }
    // Drag shrinks the old velocity first, then this step's acceleration is added at full
    // strength.
    cpb->v = cpvadd(cpvmult(cpb->v, space->_linearFactor), cpvmult(cpvadd(g, cpvmult(cpb->f, cpb->m_inv)), dt));
    cpb->w = cpb->w * space->_angularFactor + cpb->t * cpb->i_inv * dt;
    // Forces and torques act for one step; left in place they would be applied again in the next.
    cpb->f = cpvzero;
    cpb->t = 0.0;
    // A runaway body (restitution above 1 can feed one) must not carry inf or NaN into the engine, which
    // aborts on them.
    if (!std::isfinite(cpb->v.x) || !std::isfinite(cpb->v.y) || !std::isfinite(cpb->w)) {
        QLOG("ERROR: ", body->toString(), " reached an infinite velocity; it is stopped");
        cpb->v = cpvzero;
        cpb->w = 0.0;
    }
}

cpBool EngineCallbacks::begin(cpArbiter* arb, cpSpace* cps, cpDataPointer)
{
    CP_ARBITER_GET_SHAPES(arb, sa, sb);
    int kind = (cpShapeGetSensor(sa) || cpShapeGetSensor(sb)) ? Space::SENSOR : Space::COLLISION;
    // Remember what was counted, so that separation takes back exactly that.
    cpArbiterSetUserData(arb, reinterpret_cast<cpDataPointer>(static_cast<std::intptr_t>(kind + 1)));
    spaceOf(cps)->shapePairChanged(bodyOf(sa), bodyOf(sb), kind, +1);
    return cpTrue;
}

cpBool EngineCallbacks::preSolve(cpArbiter* arb, cpSpace*, cpDataPointer)
{
    CP_ARBITER_GET_SHAPES(arb, sa, sb);
    const Material& ma = *static_cast<Shape*>(cpShapeGetUserData(sa))->material();
    const Material& mb = *static_cast<Shape*>(cpShapeGetUserData(sb))->material();
    // Friction: geometric mean, so a frictionless surface stays frictionless against anything.
    // Elasticity: the mean, never below 0 (a bounce of 1 against a surface of 0 gives 0.5).
    cpArbiterSetFriction(arb, std::sqrt(ma.dynamicFriction() * mb.dynamicFriction()));
    cpArbiterSetRestitution(arb, std::max(0.0, (ma.elasticity() + mb.elasticity()) * 0.5));
    return cpTrue;
}

void EngineCallbacks::separate(cpArbiter* arb, cpSpace* cps, cpDataPointer)
{
    auto counted = reinterpret_cast<std::intptr_t>(cpArbiterGetUserData(arb));
    if (counted == 0) return;
    // Cleared before reporting, so the same contact cannot be taken back twice.
    cpArbiterSetUserData(arb, nullptr);
    CP_ARBITER_GET_SHAPES(arb, sa, sb);
    // Uses the kind counted at the start, so a shape whose sensor flag changed while touching
    // still lowers the right counter.
    spaceOf(cps)->shapePairChanged(bodyOf(sa), bodyOf(sb), static_cast<int>(counted - 1), -1);
}

// --- construction ---

std::shared_ptr<Space> Space::create(Vec2 gravity)
{
    // A refused gravity leaves the space without one.
    if (!runtime::Refusal::guard([&] { Vec2::requireFinite(gravity, "Space::gravity"); })) gravity = Vec2();
    return std::shared_ptr<Space>(new Space(gravity));
}

Space::Space(Vec2 gravity) : _gravity(gravity)
{
    _cp = cpSpaceNew();
    cpSpaceSetUserData(_cp, this);
    cpSpaceSetGravity(_cp, cpv(gravity.x, gravity.y));
    cpSpaceSetIterations(_cp, _iterations);
    cpSpaceSetSleepTimeThreshold(_cp, _sleepTime);
    // The default handler covers shape pairs without a handler of their own, so one set of
    // callbacks serves the whole space.
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_cp);
    handler->beginFunc = &EngineCallbacks::begin;
    handler->preSolveFunc = &EngineCallbacks::preSolve;
    handler->separateFunc = &EngineCallbacks::separate;
}

Space::~Space()
{
    // Taking shapes out of the engine can trigger separate(); the flag makes shapePairChanged()
    // ignore those reports while the space is being torn down.
    _destroying = true;
    for (auto& body : _bodies) {
        // Bodies leave before cpSpaceFree(), since they may be shared and outlive the space. Their
        // back pointers and partner lists are emptied for the same reason.
        if (body->_inEngine) body->leaveEngine();
        body->_space = nullptr;
        body->_pairPartners.clear();
    }
    for (auto& listener : _listeners) listener->_space = nullptr;
    cpSpaceFree(_cp);
}

void Space::setGravity(Vec2 gravity)
{
    runtime::Refusal::guard([&] {
        // The check comes first, so a refused gravity leaves both the stored value and the
        // engine's unchanged.
        Vec2::requireFinite(gravity, "Space::gravity");
        _gravity = gravity;
        cpSpaceSetGravity(_cp, cpv(gravity.x, gravity.y));
    });
}

void Space::setWorldLinearDrag(double drag)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(drag, "Space::worldLinearDrag");
        Vec2::requireFinite(drag, "Space::worldLinearDrag");
        // Only stored here; step() turns it into a velocity factor for its own dt, so a change
        // takes effect from the next step.
        _linearDrag = drag;
    });
}

void Space::setWorldAngularDrag(double drag)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(drag, "Space::worldAngularDrag");
        Vec2::requireFinite(drag, "Space::worldAngularDrag");
        _angularDrag = drag;
    });
}

void Space::setIterations(int iterations)
{
    if (iterations < 1) {
        QLOG("ERROR: a space needs at least one solver iteration; keeping ", _iterations);
        return;
    }
    _iterations = iterations;
    cpSpaceSetIterations(_cp, iterations);
}

void Space::setSleepTime(double seconds)
{
    // Infinity passes this test, and to the engine it means that bodies never fall asleep.
    if (std::isnan(seconds) || seconds < 0.0) {
        QLOG("ERROR: sleep time must be a number of seconds >= 0; keeping ", _sleepTime);
        return;
    }
    _sleepTime = seconds;
    cpSpaceSetSleepTimeThreshold(_cp, seconds);
}

// --- stepping ---

void Space::step(double dt)
{
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(dt > 0.0) || !std::isfinite(dt)) {
        QLOG("ERROR: a space step needs a positive finite time; step of ", dt, " skipped");
        return;
    }
    if (_stepping || _delivering) {
        QLOG("ERROR: cannot step a space from inside its own step or interaction handlers; step skipped");
        return;
    }
    // A handler may drop the last outside reference to this space.
    auto self = weak_from_this().lock();
    // Share of the velocity that survives this step: drag 2 with dt 0.1 leaves 0.8. The floor of 0
    // stops a large drag, such as 20 with dt 0.1, from reversing the motion.
    _linearFactor = std::max(0.0, 1.0 - _linearDrag * dt);
    _angularFactor = std::max(0.0, 1.0 - _angularDrag * dt);
    // While this is set, the methods that change the body list queue their work instead of
    // touching the engine in mid-step.
    _stepping = true;
    cpSpaceStep(_cp, dt);
    _stepping = false;
    ++_stamp;

    for (int round = 0; round < MAX_DELIVERY_ROUNDS; ++round) {
        // Transitions become callbacks first, so a pair's begin is queued ahead of its ongoing
        // callback. Applying deferred changes can produce new transitions, such as ends for a
        // removed body, and the next round picks those up. Ongoing contacts are collected in the
        // first round alone, so extra rounds do not report them again.
        processTransitions();
        if (_matchDirty) reevaluateBegins();
        if (round == 0) collectOngoing();
        if (_callbacks.empty() && _deferred.empty()) break;
        deliver();
        applyDeferred();
    }
    // Handlers that keep asking for changes round after round: the last ones still take effect now; what
    // they set off is reported after the next step.
    applyDeferred();
#ifdef QUARVEL_VALIDATE
    validate();
#endif
}

// Checks the bookkeeping and logs mismatches without repairing anything: body membership against
// the engine, and _pairs against the partner lists.
void Space::validate() const
{
    for (const auto& body : _bodies) {
        if (body->_space != this) QLOG("ERROR: validation: ", body->toString(), " is listed but points elsewhere");
        if (body->_inEngine != body->wantsEngine())
            QLOG("ERROR: validation: ", body->toString(), " engine membership is out of step");
        if (body->_inEngine && !cpSpaceContainsBody(_cp, body->_cp))
            QLOG("ERROR: validation: ", body->toString(), " is missing from the engine");
    }
    for (const auto& [key, pair] : _pairs) {
        if (pair.a->_space != this || pair.b->_space != this)
            QLOG("ERROR: validation: an interacting pair names a body outside the space");
        if (pair.count[0] + pair.count[1] <= 0) QLOG("ERROR: validation: a pair without contacts is kept");
        auto lists = [](const Body* body, const Body* partner) {
            return std::find(body->_pairPartners.begin(), body->_pairPartners.end(), partner) !=
                   body->_pairPartners.end();
        };
        if (!lists(pair.a, pair.b) || !lists(pair.b, pair.a))
            QLOG("ERROR: validation: an interacting pair is missing from its bodies' partner lists");
    }
    size_t listed = 0;
    for (const auto& body : _bodies) listed += body->_pairPartners.size();
    // A pair is listed once by each of its two bodies, so 3 pairs need exactly 6 entries.
    if (listed != 2 * _pairs.size()) QLOG("ERROR: validation: the bodies' partner lists name pairs that are gone");
}

void Space::applyDeferred()
{
    if (_deferred.empty()) return;
    // Swapped out first, so anything queued meanwhile lands in _deferred and cannot disturb this
    // loop. Requests run in the order they were made.
    _deferredBusy.swap(_deferred);
    for (auto& [op, body] : _deferredBusy) {
        switch (op) {
        case Deferred::ADD:
            addBody(body);
            break;
        case Deferred::REMOVE:
            // Checked again because an earlier entry, such as a clear, may already have taken the
            // body out.
            if (body->_space == this) detachBody(body);
            break;
        case Deferred::CLEAR:
            clear();
            break;
        }
    }
    _deferredBusy.clear();
}

// Central counter for contacts: begin() passes +1 and separate() passes -1 for each shape pair. A
// body pair exists in _pairs as long as at least one of its two counts is above zero.
void Space::shapePairChanged(Body* x, Body* y, int kind, int delta)
{
    if (_destroying) return;
    // The lower id comes first, so the engine's shape order does not matter. Bodies 7 and 3 share
    // the key (3, 7) either way round.
    Body* a = x->id() < y->id() ? x : y;
    Body* b = a == x ? y : x;
    auto key = std::make_pair(a->id(), b->id());
    auto it = _pairs.find(key);
    if (it == _pairs.end()) {
        // A separation for a pair that was already dropped has nothing left to count down.
        if (delta < 0) return;
        if (_spareNodes.empty()) {
            it = _pairs.emplace(key, Pair{a, b, {0, 0}, {}}).first;
        } else {
            // Reuses a map node kept by retirePair(), which saves an allocation for each new
            // touch. The node still holds its last pair, so the key and all fields are overwritten
            // before it goes back in.
            auto node = std::move(_spareNodes.back());
            _spareNodes.pop_back();
            node.key() = key;
            Pair& fresh = node.mapped();
            fresh.a = a;
            fresh.b = b;
            fresh.count[0] = fresh.count[1] = 0;
            fresh.begun.clear();
            it = _pairs.insert(std::move(node)).position;
        }
        a->_pairPartners.push_back(b);
        b->_pairPartners.push_back(a);
    }
    Pair& pair = it->second;
    // Holds the counts before and after, because listeners react to crossing zero and not to each
    // contact. A second shape touching changes 1 to 2, which starts nothing new.
    Transition t{nullptr, nullptr, {pair.count[0], pair.count[1]}, {0, 0}};
    pair.count[kind] = std::max(0, pair.count[kind] + delta);
    t.after[0] = pair.count[0];
    t.after[1] = pair.count[1];
    if (!_listeners.empty()) {
        // Shared ownership keeps both bodies alive until the transition is processed, even if they
        // are removed first.
        t.a = a->shared_from_this();
        t.b = b->shared_from_this();
        _transitions.push_back(std::move(t));
    }
    // With the last contact gone, the map entry and both partner entries go together, which keeps
    // the invariant that validate() checks.
    if (pair.count[0] == 0 && pair.count[1] == 0) {
        retirePair(it);
        unlinkPartners(a, b);
    }
}

void Space::retirePair(PairMap::iterator it)
{
    // Extracting keeps the node and the capacity of its begun list for the next new pair.
    _spareNodes.push_back(_pairs.extract(it));
}

void Space::unlinkPartners(Body* a, Body* b)
{
    auto drop = [](std::vector<Body*>& list, Body* partner) {
        auto at = std::find(list.begin(), list.end(), partner);
        // Erased in place rather than swapped with the last, so the list keeps the order in which
        // pairs began.
        if (at != list.end()) list.erase(at);
    };
    drop(a->_pairPartners, b);
    drop(b->_pairPartners, a);
}

// Number of contacts that count for an interaction type; above zero means the pair interacts in
// that sense. One collision and two sensor contacts give 1, 2 and 3 for COLLISION, SENSOR and ANY.
// FLUID stays at 0, since fluid contacts are not counted.
int Space::gate(InteractionType type, const int counts[2])
{
    switch (type) {
    case InteractionType::COLLISION:
        return counts[COLLISION];
    case InteractionType::SENSOR:
        return counts[SENSOR];
    case InteractionType::FLUID:
        return 0;
    case InteractionType::ANY:
        break;
    }
    return counts[COLLISION] + counts[SENSOR];
}

// Queues a callback if the pair fits the listener's two options in either order, and puts the body
// that fits the first option first. An option without a type matches any body. Returns false when
// nothing was queued, so callers do not record a begin that was never reported.
bool Space::queue(const std::shared_ptr<InteractionListener>& listener, CbEvent event, const std::shared_ptr<Body>& a,
                  const std::shared_ptr<Body>& b)
{
    const CbType* o1 = listener->options1().get();
    const CbType* o2 = listener->options2().get();
    auto has = [](const Body& body, const CbType* type) { return !type || body.cbTypes().has(type); };
    // `a` is the body created first, so it is int1 when the pair matches both ways.
    if (has(*a, o1) && has(*b, o2))
        _callbacks.push_back({event, listener, a, b});
    else if (has(*b, o1) && has(*a, o2))
        _callbacks.push_back({event, listener, b, a});
    else
        return false;
    return true;
}

// Turns recorded count changes into begin and end callbacks, comparing each listener's gate before
// and after the change.
void Space::processTransitions()
{
    if (_transitions.empty()) return;
    _transitionsBusy.swap(_transitions);
    for (const Transition& t : _transitionsBusy) {
        auto it = _pairs.find(std::make_pair(t.a->id(), t.b->id()));
        // Null when the pair has ended since the transition was recorded. Its begin and end are
        // still reported, but there is no entry left to note them in.
        Pair* pair = it == _pairs.end() ? nullptr : &it->second;
        gatherCandidates(*t.a, *t.b);
        for (int index : _candidates) {
            const auto& listener = _ordered[index];
            if (listener->event() == CbEvent::ONGOING) continue;
            bool wasOn = gate(listener->interactionType(), t.before) > 0;
            bool isOn = gate(listener->interactionType(), t.after) > 0;
            // The pair was interacting before and still is, or neither, so this listener has
            // nothing to hear.
            if (wasOn == isOn) continue;
            if (listener->event() == CbEvent::END) {
                if (!isOn) queue(listener, CbEvent::END, t.a, t.b);
                continue;
            }
            if (isOn) {
                if (pair && std::find(pair->begun.begin(), pair->begun.end(), listener->id()) != pair->begun.end())
                    continue;
                // The listener's id is noted on the pair, so reevaluateBegins() does not report
                // the same begin again.
                if (queue(listener, CbEvent::BEGIN, t.a, t.b) && pair) pair->begun.push_back(listener->id());
            } else if (pair) {
                // Forgotten once the contact ends for this listener, so a later touch counts as a
                // new begin.
                std::erase(pair->begun, listener->id());
            }
        }
    }
    _transitionsBusy.clear();
}

// Narrows the listeners to those whose first option could match. queue() needs that option on one
// of the two bodies, so looking it up by their tags, plus the bucket without a tag, loses no
// match.
void Space::gatherCandidates(const Body& a, const Body& b)
{
    _candidates.clear();
    auto take = [this](const CbType* tag) {
        auto it = _byFirstOption.find(tag);
        if (it != _byFirstOption.end()) _candidates.insert(_candidates.end(), it->second.begin(), it->second.end());
    };
    take(nullptr);
    for (const auto& tag : a.cbTypes()) take(tag.get());
    for (const auto& tag : b.cbTypes()) take(tag.get());
    // Indices follow _ordered, so sorting them restores precedence across the buckets. Duplicates
    // arise when both bodies carry the same tag and would otherwise report twice.
    std::sort(_candidates.begin(), _candidates.end());
    _candidates.erase(std::unique(_candidates.begin(), _candidates.end()), _candidates.end());
}

// Reports begins for contacts already under way when a listener or a tagged body was added. No
// transition exists for those, so every current pair is checked against the begin listeners that
// have not heard of it.
void Space::reevaluateBegins()
{
    _matchDirty = false;
    for (auto& [key, pair] : _pairs) {
        for (const auto& listener : _ordered) {
            if (listener->event() != CbEvent::BEGIN || gate(listener->interactionType(), pair.count) == 0) continue;
            if (std::find(pair.begun.begin(), pair.begun.end(), listener->id()) != pair.begun.end()) continue;
            if (queue(listener, CbEvent::BEGIN, pair.a->shared_from_this(), pair.b->shared_from_this()))
                pair.begun.push_back(listener->id());
        }
    }
}

void Space::collectOngoing()
{
    // Skips the walk over all pairs when no listener asks for ongoing contacts.
    if (_ongoingListeners == 0) return;
    auto awake = [](const Body* body) { return body->isDynamic() && !body->isSleeping(); };
    for (auto& [key, pair] : _pairs) {
        // A pair needs at least one dynamic body that is awake; resting and purely static or
        // kinematic pairs stay silent.
        if (!awake(pair.a) && !awake(pair.b)) continue;
        std::shared_ptr<Body> a, b;
        for (const auto& listener : _ordered) {
            if (listener->event() != CbEvent::ONGOING || gate(listener->interactionType(), pair.count) == 0) continue;
            // The shared pointers are taken at the first interested listener and reused for the
            // rest.
            if (!a) {
                a = pair.a->shared_from_this();
                b = pair.b->shared_from_this();
            }
            queue(listener, CbEvent::ONGOING, a, b);
        }
    }
}

void Space::deliver()
{
    // Handlers run from a private list, so they may add or remove listeners without disturbing
    // this loop.
    _callbacksBusy.swap(_callbacks);
    _delivering = true;
    for (const InteractionCallback& cb : _callbacksBusy) {
        // A listener taken out by an earlier handler hears nothing more.
        if (cb.listener->space() != this || !cb.listener->handler()) continue;
        // A failing handler is logged and the others still run; letting it escape would leave
        // _delivering set and block later steps.
        try {
            cb.listener->handler()(cb);
        } catch (const std::exception& e) {
            QLOG("ERROR: an interaction handler failed: ", e.what());
        } catch (...) {
            QLOG("ERROR: an interaction handler failed");
        }
    }
    _delivering = false;
    _callbacksBusy.clear();
}

// --- bodies ---

void Space::addBody(const std::shared_ptr<Body>& body)
{
    if (!body) {
        QLOG("ERROR: cannot add a null body to a space");
        return;
    }
    // Queued before the membership checks, which then run against the state at the time the change
    // is applied.
    if (_stepping || _delivering) {
        _deferred.emplace_back(Deferred::ADD, body);
        return;
    }
    if (body->_space == this) {
        QLOG("ERROR: ", body->toString(), " is already in this space; not added again");
        return;
    }
    if (Space* other = body->_space) {
        // Leaving the other space would change its engine in the middle of its step or delivery,
        // so the move is refused rather than postponed.
        if (other->_stepping || other->_delivering) {
            QLOG("ERROR: ", body->toString(), " cannot leave its space while that space is busy; not moved");
            return;
        }
        other->detachBody(body);
    }
    attachBody(body);
}

void Space::attachBody(const std::shared_ptr<Body>& body)
{
    _bodies.push_back(body);
    body->_space = this;
    body->syncEngine();
    // The new body may make listeners match; one without tags brings no new type to match.
    if (!body->cbTypes().empty()) _matchDirty = true;
}

void Space::removeBody(const std::shared_ptr<Body>& body)
{
    if (!body || body->_space != this) {
        QLOG("ERROR: cannot remove a body that is not in this space; nothing removed");
        return;
    }
    if (_stepping || _delivering) {
        // Asking twice for the same removal leaves a single entry.
        bool pending = std::any_of(_deferred.begin(), _deferred.end(),
                                   [&](const auto& d) { return d.first == Deferred::REMOVE && d.second == body; });
        if (!pending) _deferred.emplace_back(Deferred::REMOVE, body);
        return;
    }
    detachBody(body);
}

void Space::detachBody(const std::shared_ptr<Body>& body)
{
    // The argument may refer to the element of _bodies erased below, so a copy keeps the body
    // alive to the end.
    auto keep = body;
    // Leaving the engine comes first, so its separation reports count the pairs down in the normal
    // way and dropPairsOf() handles the rest.
    if (body->_inEngine) body->leaveEngine();
    dropPairsOf(body.get());
    body->_space = nullptr;
    auto it = std::find(_bodies.begin(), _bodies.end(), body);
    if (it != _bodies.end()) _bodies.erase(it);
}

void Space::dropPairsOf(Body* body)
{
    // Separation reports normally end every pair of the body; this covers pairs the engine kept quiet about.
    // Only the body's own pairs are visited, in the order they began.
    for (Body* partner : body->_pairPartners) {
        Body* a = body->id() < partner->id() ? body : partner;
        Body* b = a == body ? partner : body;
        auto it = _pairs.find(std::make_pair(a->id(), b->id()));
        if (it != _pairs.end()) {
            const Pair& pair = it->second;
            // The remaining counts drop straight to zero, so processTransitions() sees a normal
            // end. The transition is recorded before retirePair() takes the entry away.
            if (!_listeners.empty())
                _transitions.push_back(
                    {a->shared_from_this(), b->shared_from_this(), {pair.count[0], pair.count[1]}, {0, 0}});
            retirePair(it);
        }
        // Just the partner's list is edited inside the loop; the body's own list is being walked
        // and is emptied afterwards.
        auto at = std::find(partner->_pairPartners.begin(), partner->_pairPartners.end(), body);
        if (at != partner->_pairPartners.end()) partner->_pairPartners.erase(at);
    }
    body->_pairPartners.clear();
}

void Space::clear()
{
    if (_stepping || _delivering) {
        _deferred.emplace_back(Deferred::CLEAR, nullptr);
        return;
    }
    // The copy keeps the bodies alive and gives a stable list while they leave the engine and
    // _bodies is emptied.
    auto bodies = _bodies;
    for (auto& body : bodies)
        if (body->_inEngine) body->leaveEngine();
    // Pairs still present after the bodies have left get an end transition, which the next
    // processing round reports.
    for (auto& [key, pair] : _pairs)
        if (!_listeners.empty())
            _transitions.push_back(
                {pair.a->shared_from_this(), pair.b->shared_from_this(), {pair.count[0], pair.count[1]}, {0, 0}});
    _pairs.clear();
    for (auto& body : bodies) {
        body->_space = nullptr;
        body->_pairPartners.clear();
    }
    _bodies.clear();
}

// --- listeners ---

void Space::addListener(const std::shared_ptr<InteractionListener>& listener)
{
    if (!listener) {
        QLOG("ERROR: cannot add a null interaction listener");
        return;
    }
    if (listener->_space == this) return;
    // A listener belongs to one space at a time, so it leaves the old one first.
    if (listener->_space) listener->_space->removeListener(listener);
    listener->_space = this;
    _listeners.push_back(listener);
    rebuildOrder();
    // Bodies that already touch are matched with the new listener during the next step.
    _matchDirty = true;
}

void Space::removeListener(const std::shared_ptr<InteractionListener>& listener)
{
    if (!listener || listener->_space != this) {
        QLOG("ERROR: cannot remove an interaction listener that is not in this space");
        return;
    }
    listener->_space = nullptr;
    std::erase(_listeners, listener);
    // Its begin marks are dropped, so if it is added again, contacts still under way are reported
    // to it anew.
    for (auto& [key, pair] : _pairs) std::erase(pair.begun, listener->id());
    rebuildOrder();
}

// Rebuilds everything derived from _listeners. _byFirstOption stores positions in _ordered, so the
// two must change together.
void Space::rebuildOrder()
{
    _ordered = _listeners;
    // Higher precedence comes first and equal ones keep the order they were added in: 0, 5, 5
    // becomes 5, 5, 0.
    std::stable_sort(_ordered.begin(), _ordered.end(),
                     [](const auto& l, const auto& r) { return l->precedence() > r->precedence(); });
    _byFirstOption.clear();
    for (int i = 0; i < static_cast<int>(_ordered.size()); ++i)
        _byFirstOption[_ordered[i]->options1().get()].push_back(i);
    _ongoingListeners = static_cast<int>(
        std::count_if(_ordered.begin(), _ordered.end(), [](const auto& l) { return l->event() == CbEvent::ONGOING; }));
    // Two bodies without tags can be heard only by a listener with neither option set. True here
    // means there is no such listener, also when the list is empty. Bodies refresh their filters
    // just when this answer flips.
    bool unheard = std::none_of(_listeners.begin(), _listeners.end(),
                                [](const auto& l) { return !l->options1() && !l->options2(); });
    if (unheard != _untaggedUnheard) {
        _untaggedUnheard = unheard;
        for (const auto& body : _bodies) body->refreshFilters();
    }
}

// --- ray casts ---

void Space::rayMultiCast(const Ray& ray, bool inner, RayResultList& output) const
{
    runtime::Refusal::guard([&] {
        // Checked before the output is cleared, so a refused ray leaves the caller's earlier
        // results in place.
        ray.requireDirection();
        output.clear();
        Vec2 origin = ray.origin();
        Vec2 dir = ray.direction();
        // At unit length, distances along the ray are in world units, whatever length the caller's
        // direction had.
        dir.normalise();
        double maxDistance = ray.maxDistance();
        if (!std::isfinite(maxDistance)) {
            // Reach just past the farthest shape.
            struct Reach {
                Vec2 origin;
                double distance = 0.0;
            } reach{origin};
            cpSpaceEachShape(
                _cp,
                [](cpShape* shape, void* data) {
                    auto* r = static_cast<Reach*>(data);
                    cpBB bb = cpShapeGetBB(shape);
                    // Takes the farther edge on each axis, so the distance reaches the farthest
                    // corner of the box. From (0, 0), a box from x 30 to 40 and y -10 to 30 gives
                    // hypot(40, 30) = 50, and the ray is cut at 51.
                    double dx = std::max(std::fabs(bb.l - r->origin.x), std::fabs(bb.r - r->origin.x));
                    double dy = std::max(std::fabs(bb.b - r->origin.y), std::fabs(bb.t - r->origin.y));
                    r->distance = std::max(r->distance, std::hypot(dx, dy));
                },
                &reach);
            maxDistance = reach.distance + 1.0;
        }
        // A ray without length hits nothing and returns the emptied list.
        if (maxDistance <= 0.0) return;
        struct Query {
            cpVect start;
            double length;
            bool inner;
            RayResultList* out;
        } query{cpv(origin.x, origin.y), maxDistance, inner, &output};
        cpVect end = cpv(origin.x + dir.x * maxDistance, origin.y + dir.y * maxDistance);
        cpSpaceSegmentQuery(
            _cp, query.start, end, 0.0, CP_SHAPE_FILTER_ALL,
            [](cpShape* shape, cpVect, cpVect normal, cpFloat alpha, void* data) {
                auto* q = static_cast<Query*>(data);
                if (!q->inner) {
                    cpPointQueryInfo info;
                    // A negative distance means the ray starts inside the shape; without inner,
                    // such shapes are left out.
                    if (cpShapePointQuery(shape, q->start, &info) < 0.0) return;
                }
                auto* owner = static_cast<Shape*>(cpShapeGetUserData(shape));
                // The engine gives the hit as a fraction of the segment, so 0.25 on a length of
                // 200 is a distance of 50.
                q->out->push({owner->shared_from_this(), alpha * q->length, Vec2(normal.x, normal.y)});
            },
            &query);
        auto& results = output.results();
        // The engine reports hits in no useful order; sorting puts the nearest first.
        std::stable_sort(results.begin(), results.end(),
                         [](const RayResult& l, const RayResult& r) { return l.distance < r.distance; });
    });
}

} // namespace platform::physics
