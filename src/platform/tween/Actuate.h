#pragma once
// The tween engine: starts tweens of named numeric properties and advances every running one once per frame.
// It advances on the "enterFrame" broadcast, as a fixed step after every ordinary listener of the frame (a
// dispatcher of its own hears the broadcast last while tweens run), reading the time from the clock
// (platform::app::Clock::nowMs unless replaced); update(nowMs) does the same step by hand. Its state lives in
// the runtime context, so a rebuilt context starts without tweens. Single-threaded: loop thread only.
//
// Overwrite: a new tween of a target stops the running tweens' animation of the same properties of that same
// target, without completing them; their other properties keep moving.

#include "platform/runtime/Log.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenProperties.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform::tween {

class Actuate {
public:
    using Properties = std::vector<std::pair<std::string, double>>;
    using ClockFn = std::function<int64_t()>;

    // Tweens the named properties of `target` to the given values over `seconds`. Properties the target has no
    // accessor for are logged and skipped; with none left (or a null target) the returned tween is inactive.
    template <typename T>
    static TweenPtr tween(const std::shared_ptr<T>& target, double seconds, const Properties& properties,
                          bool overwrite = true)
    {
        std::vector<Resolved> resolved;
        if (target) {
            for (const auto& [name, value] : properties) {
                auto bound = TweenProperties::find(target.get(), name);
                if (!bound) {
                    QLOG("ERROR: tween: ", typeid(T).name(), " has no numeric property \"", name, "\"; skipped");
                    continue;
                }
                std::optional<TweenProperties::Bound> visible;
                if (name == "alpha") visible = TweenProperties::find(target.get(), "visible");
                resolved.push_back({name, *bound, visible, value});
            }
        } else {
            QLOG("ERROR: tween of a null target; nothing animates");
        }
        std::weak_ptr<const void> weak = std::static_pointer_cast<const void>(target);
        return start(std::move(weak), seconds, std::move(resolved), overwrite);
    }

    // Stops the running tweens of `target` (only the listed properties, or all when the list is empty). With
    // `complete` the stopped tweens jump to their end values and run their completion callbacks.
    template <typename T>
    static void stop(const std::shared_ptr<T>& target, const std::vector<std::string>& properties = {},
                     bool complete = false)
    {
        if (target) stopTarget(std::static_pointer_cast<const void>(target), properties, complete);
    }

    // Advances every running tween to `nowMs` (milliseconds on the clock's scale).
    static void update(int64_t nowMs);
    // Number of tweens still running.
    static size_t activeCount();
    // Drops every tween without completing any (for a clean slate between tests or on shutdown).
    static void reset();

    // Replaces the time source (a null function restores the program clock).
    static void setClock(ClockFn clock);
    static int64_t now();

private:
    struct Resolved {
        std::string name;
        TweenProperties::Bound property;
        std::optional<TweenProperties::Bound> visible;
        double end;
    };

    static TweenPtr start(std::weak_ptr<const void> target, double seconds, std::vector<Resolved> properties,
                          bool overwrite);
    static void stopTarget(const std::weak_ptr<const void>& target, const std::vector<std::string>& properties,
                           bool complete);
    static void ensureListening(bool on);
};

} // namespace platform::tween
