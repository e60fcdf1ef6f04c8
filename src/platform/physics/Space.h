#pragma once
// The world bodies move in: gravity in pixels / s^2 (y down), a world drag on every dynamic body, fixed
// steps without sub-stepping, and sleeping of bodies that came to rest. The space holds the bodies and the
// interaction listeners in it, in the order they were added.
//
// Interactions are counted per pair of bodies from the engine's per-shape contacts during the step; the
// listeners' handlers run after the step has finished, in the order the interactions were detected. Adding
// or removing bodies (and clearing) asked for inside a handler is carried out once the handlers of that
// step have all run.

#include "platform/physics/Body.h"
#include "platform/physics/InteractionListener.h"
#include "platform/physics/Ray.h"
#include "platform/physics/RayResultList.h"
#include "platform/physics/Vec2.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct cpSpace;

namespace platform::physics {

class Space : public std::enable_shared_from_this<Space> {
public:
    // Seconds a body must stay nearly still before it falls asleep.
    static constexpr double DEFAULT_SLEEP_TIME = 0.5;
    static constexpr int DEFAULT_ITERATIONS = 10;

    static std::shared_ptr<Space> create(Vec2 gravity = Vec2());
    ~Space();
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    Vec2 gravity() const { return _gravity; }
    // NaN or infinite components are refused (logged, skipped).
    void setGravity(Vec2 gravity);
    // Fraction of velocity lost per second: each step v becomes v x max(0, 1 - drag x dt).
    double worldLinearDrag() const { return _linearDrag; }
    void setWorldLinearDrag(double drag);
    double worldAngularDrag() const { return _angularDrag; }
    void setWorldAngularDrag(double drag);
    int iterations() const { return _iterations; }
    void setIterations(int iterations);
    // Infinite turns sleeping off.
    double sleepTime() const { return _sleepTime; }
    void setSleepTime(double seconds);

    // Advances the world by `dt` seconds in one step, then delivers the interactions of that step. Refused
    // (logged) for a dt that is not a positive finite number and while the handlers of a step are running.
    void step(double dt);
    bool isStepping() const { return _stepping; }
    bool isDelivering() const { return _delivering; }
    std::uint64_t stamp() const { return _stamp; }

    const std::vector<std::shared_ptr<Body>>& bodies() const { return _bodies; }
    void addBody(const std::shared_ptr<Body>& body);
    void removeBody(const std::shared_ptr<Body>& body);
    // Removes every body.
    void clear();

    const std::vector<std::shared_ptr<InteractionListener>>& listeners() const { return _listeners; }
    void addListener(const std::shared_ptr<InteractionListener>& listener);
    void removeListener(const std::shared_ptr<InteractionListener>& listener);

    // Every hit of the ray within its maximum distance, nearest first (equal distances in the engine's
    // order). Without `inner`, shapes that contain the origin are left out. `output` is emptied first.
    // Throws platform::runtime::Error("Error: Ray::direction is degenerate") for a zero direction.
    void rayMultiCast(const Ray& ray, bool inner, RayResultList& output) const;

    // Checks that bodies, engine membership, interacting pairs and each body's list of partners agree; logs
    // what does not. Runs after every step in validation builds.
    void validate() const;

    // Number of body pairs whose shapes touch at present (for diagnostics and tests). While no listener
    // matches every body on both sides, the engine leaves out pairs of two untagged bodies of which one
    // shape is a sensor: nobody can hear them and they exert no force, so they are not counted.
    std::size_t interactingPairs() const { return _pairs.size(); }

    cpSpace* engineSpace() const { return _cp; }

private:
    friend class Body;
    friend struct EngineCallbacks;

    enum { COLLISION = 0, SENSOR = 1 };
    struct Pair {
        Body* a = nullptr; // the body created first
        Body* b = nullptr;
        int count[2] = {0, 0};
        std::vector<std::uint64_t> begun; // BEGIN listeners already told of this pair
    };
    struct PairHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& k) const
        {
            return std::hash<std::uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
        }
    };
    using PairMap = std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, Pair, PairHash>;
    struct Transition {
        std::shared_ptr<Body> a, b;
        int before[2];
        int after[2];
    };
    enum class Deferred { ADD, REMOVE, CLEAR };

    explicit Space(Vec2 gravity);
    void shapePairChanged(Body* x, Body* y, int kind, int delta);
    void matchesChanged() { _matchDirty = true; }
    void attachBody(const std::shared_ptr<Body>& body);
    void detachBody(const std::shared_ptr<Body>& body);
    void dropPairsOf(Body* body);
    // Erases the pair, keeping its node for a later one.
    void retirePair(PairMap::iterator it);
    static void unlinkPartners(Body* a, Body* b);
    void processTransitions();
    void reevaluateBegins();
    void collectOngoing();
    bool queue(const std::shared_ptr<InteractionListener>& listener, CbEvent event, const std::shared_ptr<Body>& a,
               const std::shared_ptr<Body>& b);
    void deliver();
    void applyDeferred();
    void rebuildOrder();
    // The listeners that may match a pair of these bodies, in delivery order, into _candidates.
    void gatherCandidates(const Body& a, const Body& b);
    static int gate(InteractionType type, const int counts[2]);

    cpSpace* _cp;
    Vec2 _gravity;
    double _linearDrag = 0.0;
    double _angularDrag = 0.0;
    double _linearFactor = 1.0;
    double _angularFactor = 1.0;
    int _iterations = DEFAULT_ITERATIONS;
    double _sleepTime = DEFAULT_SLEEP_TIME;
    bool _stepping = false;
    bool _delivering = false;
    bool _destroying = false;
    bool _matchDirty = false;
    // No listener matches untagged bodies on both sides (see interactingPairs).
    bool _untaggedUnheard = true;
    std::uint64_t _stamp = 0;

    std::vector<std::shared_ptr<Body>> _bodies;
    std::vector<std::shared_ptr<InteractionListener>> _listeners;
    std::vector<std::shared_ptr<InteractionListener>> _ordered; // by precedence, then order of adding
    int _ongoingListeners = 0;

    PairMap _pairs;
    // Positions in _ordered of the listeners whose first options are a tag (or null: every body).
    std::unordered_map<const CbType*, std::vector<int>> _byFirstOption;
    // Nodes of ended pairs, kept for the next pairs: contacts begin and end every step in a busy level.
    std::vector<PairMap::node_type> _spareNodes;
    std::vector<int> _candidates; // scratch
    // Each list is swapped with its twin while it is worked off, so both keep their storage from step to step.
    std::vector<Transition> _transitions, _transitionsBusy;
    std::vector<InteractionCallback> _callbacks, _callbacksBusy;
    std::vector<std::pair<Deferred, std::shared_ptr<Body>>> _deferred, _deferredBusy;
};

} // namespace platform::physics
