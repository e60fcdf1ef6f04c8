/*
 * Runs the property tweens of one runtime context from its "enterFrame" pulse. start() adds a
 * tween to the engine's running list and switches the pulse on; update() advances the list each
 * frame, and the pulse goes off once the list is empty. The _finished flag is what ends a tween:
 * whoever removes one sets it, so an update() already walking its copy of the list skips that
 * tween.
 */
#include "platform/tween/Actuate.h"

#include "platform/app/Clock.h"
#include "platform/events/EventDispatcher.h"
#include "platform/runtime/RuntimeContext.h"

#include <algorithm>
#include <cmath>

namespace platform::tween {

namespace {

struct Engine {
    std::vector<TweenPtr> running;
    Actuate::ClockFn clock;
    std::shared_ptr<events::EventDispatcher> pulse; // listens for "enterFrame" while tweens run
    bool listening = false;
};

// One engine per runtime context: a rebuilt context starts with no tweens, no clock and no listener.
Engine& engine()
{
    return runtime::RuntimeContext::current().get<Engine>();
}

void onEnterFrame(events::Event&)
{
    Actuate::update(Actuate::now());
}

// Together with the engine's address, this tag's address is given to the listener both when adding
// and when removing it; its value is not used.
const int pulseTag = 0;

} // namespace

int64_t Actuate::now()
{
    auto& e = engine();
    // Without a clock of its own the engine uses the application clock. Each tween is created with
    // the time read here, so changing clocks mid-run shifts its progress.
    return e.clock ? e.clock() : app::Clock::nowMs();
}

void Actuate::setClock(ClockFn clock)
{
    engine().clock = std::move(clock);
}

void Actuate::ensureListening(bool on)
{
    auto& e = engine();
    // Repeated calls are harmless: start() asks for the pulse every time, yet the listener is
    // added once.
    if (on == e.listening) return;
    if (!e.pulse) {
        e.pulse = std::make_shared<events::EventDispatcher>();
        // Tweens are a fixed step after the frame's ordinary "enterFrame" listeners, whenever they started:
        // every listener of one frame sees the same (last frame's) tweened values.
        e.pulse->setBroadcastLast(true);
    }
    auto listener = events::Listener::function(&e, &pulseTag, onEnterFrame);
    if (on) {
        e.pulse->addEventListener(events::Event::ENTER_FRAME, listener);
    } else {
        e.pulse->removeEventListener(events::Event::ENTER_FRAME, listener);
    }
    e.listening = on;
}

TweenPtr Actuate::start(std::weak_ptr<const void> target, double seconds, std::vector<Resolved> properties,
                        bool overwrite)
{
    auto& e = engine();
    // Negative and non-finite durations become 0; 1.5 seconds becomes 1500 ms.
    double durationMs = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0) : 0.0;
    TweenPtr tween(new Tween(target, durationMs, now()));
    for (auto& p : properties) tween->_channels.push_back({p.name, p.property, p.visible, 0.0, p.end});
    // With nothing to animate the tween is returned already finished. It never joins the running
    // list, and tweens on the same target are left alone.
    if (tween->_channels.empty()) {
        tween->_finished = true;
        return tween;
    }

    if (overwrite) {
        std::vector<std::string> names = tween->properties();
        for (auto& other : e.running) {
            if (other->_finished || !other->sameTarget(target)) continue;
            // An older tween gives up the names the new one takes and ends if dropProperties()
            // returns true. Its completion callback is not called here.
            if (other->dropProperties(names)) other->_finished = true;
        }
        std::erase_if(e.running, [](const TweenPtr& t) { return t->_finished; });
    }

    tween->readStartValues();
    e.running.push_back(tween);
    ensureListening(true);
    return tween;
}

void Actuate::update(int64_t nowMs)
{
    auto& e = engine();
    // Callbacks may start, stop or overwrite tweens: walk a copy and honour the finished flags as they change.
    std::vector<TweenPtr> snapshot = e.running;
    for (auto& tween : snapshot) {
        if (tween->_finished) continue;
        // Holds the target alive through the advance and the callback, even if the callback
        // releases the last other reference.
        auto keep = tween->_target.lock();
        if (!keep) {
            tween->_finished = true; // the target is gone: drop it quietly, never call into it
            continue;
        }
        if (!tween->advance(nowMs)) continue;
        // Marked and removed before the callback runs, so code called from there no longer finds
        // this tween among the running ones.
        tween->_finished = true;
        std::erase(e.running, tween);
        if (tween->_onComplete) {
            // Moved out first, so the callback runs once and stays valid even if the tween's own
            // member is changed meanwhile.
            auto callback = std::move(tween->_onComplete);
            callback();
        }
    }
    std::erase_if(e.running, [](const TweenPtr& t) { return t->_finished; });
    // Checked after the callbacks, since one of them may have started a tween that still needs the
    // pulse.
    if (e.running.empty()) ensureListening(false);
}

size_t Actuate::activeCount()
{
    auto& e = engine();
    // Tweens whose target has died stay listed until the next update(), so they are left out of
    // the count.
    return size_t(std::count_if(e.running.begin(), e.running.end(),
                                [](const TweenPtr& t) { return !t->_finished && !t->_target.expired(); }));
}

void Actuate::reset()
{
    auto& e = engine();
    // No completion callbacks run and no end values are applied; the clock stays as set.
    for (auto& t : e.running) t->_finished = true;
    e.running.clear();
    ensureListening(false);
}

void Actuate::stopTarget(const std::weak_ptr<const void>& target, const std::vector<std::string>& properties,
                         bool complete)
{
    auto& e = engine();
    std::vector<TweenPtr> completed;
    for (auto& tween : e.running) {
        if (tween->_finished || !tween->sameTarget(target)) continue;
        if (complete) {
            for (const auto& c : tween->_channels) {
                // An empty list of names stands for all properties.
                if (properties.empty() || std::find(properties.begin(), properties.end(), c.name) != properties.end())
                    tween->apply(c, c.end);
            }
        }
        // When only some properties are stopped, the tween may go on with the others; then its
        // callback is not called, even with complete set.
        bool empty = properties.empty() ? true : tween->dropProperties(properties);
        if (empty) {
            tween->_finished = true;
            if (complete) completed.push_back(tween);
        }
    }
    std::erase_if(e.running, [](const TweenPtr& t) { return t->_finished; });
    if (e.running.empty()) ensureListening(false);
    // Callbacks wait until the list is swept because they may start or stop tweens, which would
    // change the list during the loop above. A tween started here turns the pulse back on itself.
    for (auto& t : completed) {
        if (t->_onComplete) {
            auto callback = std::move(t->_onComplete);
            callback();
        }
    }
}

} // namespace platform::tween
