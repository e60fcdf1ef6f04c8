/*
 * Turns clock time into property values: advance works out the current run and the progress within
 * it, passes that through the easing curve and writes each channel. Position is computed from the
 * creation time, not from the previous update, so a late frame skips ahead instead of slowing the
 * tween. Start values are read once, at the first update after the delay unless they were read
 * before.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/Expo.h"

#include <algorithm>
#include <cmath>

namespace platform::tween {

Tween::Tween(std::weak_ptr<const void> target, double durationMs, int64_t createdMs)
    : _target(std::move(target)), _easing(Expo::easeOut()), _durationMs(durationMs), _createdMs(createdMs)
{
}

Tween& Tween::ease(EasingPtr easing)
{
    if (easing) _easing = std::move(easing);
    return *this;
}

Tween& Tween::repeat(int n)
{
    _repeat = std::max(0, n);
    return *this;
}

Tween& Tween::reflect(bool on)
{
    _reflect = on;
    return *this;
}

Tween& Tween::delay(double seconds)
{
    // A negative, infinite or NaN delay counts as none.
    _delayMs = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0) : 0.0;
    // A delayed tween reads its start values when it begins to move, not when it was made.
    if (_delayMs > 0) _started = false;
    return *this;
}

Tween& Tween::onComplete(Callback fn)
{
    _onComplete = std::move(fn);
    return *this;
}

std::vector<std::string> Tween::properties() const
{
    std::vector<std::string> names;
    for (const auto& c : _channels) names.push_back(c.name);
    return names;
}

void Tween::readStartValues()
{
    for (auto& c : _channels) c.start = c.property.get();
    _started = true;
}

void Tween::apply(const Channel& channel, double value) const
{
    channel.property.set(value);
    if (channel.visible) channel.visible->set(value > 0 ? 1.0 : 0.0);
}

bool Tween::advance(int64_t nowMs)
{
    double elapsed = double(nowMs - _createdMs) - _delayMs;
    if (elapsed < 0) return false;
    if (!_started) readStartValues();

    int runs = _repeat + 1;
    // These defaults cover a zero duration and any time past the last run: the tween goes straight
    // to its final state, however many runs were skipped.
    int run = runs - 1;
    double k = 1.0;
    if (_durationMs > 0 && elapsed < _durationMs * runs) {
        // With a 1000 ms duration, one repeat and 1250 ms elapsed, run is 1 and k is 0.25.
        run = std::min(runs - 1, int(elapsed / _durationMs));
        k = std::clamp((elapsed - run * _durationMs) / _durationMs, 0.0, 1.0);
    }
    bool done = run == runs - 1 && k >= 1.0;
    // Runs count from 0 and odd ones go back, so a reflected tween with one repeat finishes at its
    // start value.
    bool backwards = _reflect && (run % 2 == 1);

    for (const auto& c : _channels) {
        double value;
        if (k >= 1.0) {
            value = backwards ? c.start : c.end; // the last update of a run lands exactly
        } else {
            // A backward run reads the curve from its far end, k = 0.25 as 0.75, and so retraces
            // the forward path.
            double p = backwards ? 1.0 - k : k;
            value = c.start + (c.end - c.start) * _easing->calculate(p);
        }
        apply(c, value);
    }
    return done;
}

bool Tween::dropProperties(const std::vector<std::string>& names)
{
    std::erase_if(_channels,
                  [&](const Channel& c) { return std::find(names.begin(), names.end(), c.name) != names.end(); });
    return _channels.empty();
}

} // namespace platform::tween
