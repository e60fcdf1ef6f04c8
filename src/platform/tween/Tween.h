#pragma once
// One running tween: numeric properties of one target moving from their values at the start to given end
// values over a duration. Made by Actuate::tween and owned by Actuate's list until it ends; the caller may keep
// the shared_ptr to configure it (ease, repeat, reflect, delay, onComplete) right after creating it.
// The target is held weakly: a tween whose target is gone is dropped without completing.

#include "platform/tween/Easing.h"
#include "platform/tween/TweenProperties.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::tween {

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // The curve of every run (default Expo::easeOut). A null curve keeps the current one.
    Tween& ease(EasingPtr easing);
    // n more runs after the first (n + 1 in all); negative counts as 0.
    Tween& repeat(int n);
    // Each repeat runs back from where the previous run ended.
    Tween& reflect(bool on = true);
    // Waits this long before the first run; start values are read when it begins to move.
    Tween& delay(double seconds);
    // Called once, after the final update of the last run. Not called when the tween is stopped or overwritten,
    // nor when its target is gone.
    Tween& onComplete(Callback fn);

    // True until it completes, is stopped, is overwritten on every property, or loses its target.
    bool isActive() const { return !_finished; }
    double durationSeconds() const { return _durationMs / 1000.0; }
    // Names of the properties this tween still animates (overwriting takes them away).
    std::vector<std::string> properties() const;

private:
    friend class Actuate;

    struct Channel {
        std::string name;
        TweenProperties::Bound property;
        std::optional<TweenProperties::Bound> visible; // set to (alpha > 0) with every update of "alpha"
        double start = 0;
        double end = 0;
    };

    Tween(std::weak_ptr<const void> target, double durationMs, int64_t createdMs);

    bool sameTarget(const std::weak_ptr<const void>& other) const
    {
        return !_target.owner_before(other) && !other.owner_before(_target);
    }
    void readStartValues();
    // Moves the properties to time `nowMs`; true when the last run has ended (the end values are set then).
    bool advance(int64_t nowMs);
    // Removes the given properties; true when none is left.
    bool dropProperties(const std::vector<std::string>& names);
    void apply(const Channel& channel, double value) const;

    std::weak_ptr<const void> _target;
    std::vector<Channel> _channels;
    EasingPtr _easing;
    Callback _onComplete;
    double _durationMs;
    double _delayMs = 0;
    int64_t _createdMs;
    int _repeat = 0;
    bool _reflect = false;
    bool _started = false;
    bool _finished = false;
};

using TweenPtr = std::shared_ptr<Tween>;

} // namespace platform::tween
