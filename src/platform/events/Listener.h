#pragma once
// A listener with identity: (owner, handler) decides equality, so registering the same one twice adds
// nothing and removal finds it. An owner followed through a WeakRef ends the registration when it is gone:
// the dispatcher then skips and drops it instead of calling into a destroyed object.

#include "platform/events/Event.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/WeakRef.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>

namespace platform::events {

class Listener {
public:
    using Fn = std::function<void(Event&)>;

    Listener() = default;

    // obj->fn(event) for as long as obj lives. The event is passed as E& (checked; a mismatch is logged).
    template <typename T, typename E> static Listener method(const std::shared_ptr<T>& obj, void (T::*fn)(E&))
    {
        return method(obj.get(), runtime::WeakRef<const void>(obj), fn);
    }

    // self->fn(event), for as long as self lives, when self is shared-owned (enable_shared_from_this). Inside a
    // constructor it is not yet: such a listener cannot tell when self is gone. It is accepted only on self's
    // own dispatcher (whose lifetime is self's); anywhere else it is logged, and refused in validation builds
    // (see EventDispatcher::addEventListener). Removing it works either way.
    template <typename T, typename E> static Listener method(T* self, void (T::*fn)(E&))
    {
        runtime::WeakRef<const void> life = runtime::WeakRef<const void>::unguarded(self);
        const void* unfollowed = nullptr;
        if constexpr (requires { self->weak_from_this(); }) {
            auto weak = std::weak_ptr<const void>(self->weak_from_this());
            if (runtime::WeakRef<const void>::isEmpty(weak)) {
                if constexpr (std::is_polymorphic_v<T>)
                    unfollowed = dynamic_cast<const void*>(self);
                else
                    unfollowed = self;
            } else {
                life = runtime::WeakRef<const void>(self, weak);
            }
        }
        Listener l = method(self, life, fn);
        l._unfollowed = unfollowed;
        return l;
    }

    // A free function or lambda identified by (owner, tag): adding it again with the same pair adds nothing.
    // With a non-empty `life`, the registration ends when life's object is gone.
    static Listener function(const void* owner, const void* tag, Fn fn, std::weak_ptr<const void> life = {})
    {
        Listener l;
        l._owner = owner;
        std::memcpy(l._key.data(), &tag, sizeof(tag));
        l._type = &typeid(void);
        l._fn = std::move(fn);
        l._life = runtime::WeakRef<const void>::tiedTo(std::move(life));
        return l;
    }

    // An anonymous callback: a fresh identity each call; keep the Listener (or the Connection that adding it
    // returns) to remove it later.
    static Listener function(Fn fn)
    {
        static char counterTag;
        static unsigned long long counter = 0;
        Listener l = function(&counterTag, reinterpret_cast<const void*>(++counter), std::move(fn));
        return l;
    }

    bool operator==(const Listener& other) const
    {
        return _owner == other._owner && _type == other._type && _key == other._key;
    }

    bool isValid() const { return static_cast<bool>(_fn); }
    // False once the owner this listener was tied to is gone.
    bool isAlive() const { return !_life.isGuarded() || !_life.expired(); }
    const void* owner() const { return _owner; }
    // A method listener made on an object that was not shared-owned yet: nothing tells when it is gone.
    bool isUnfollowed() const { return _unfollowed != nullptr; }
    // That object's address (its most-derived one), or null.
    const void* unfollowedObject() const { return _unfollowed; }
    // The same identity without the handler (what a connection keeps, so it holds nothing the handler captured).
    Listener identity() const
    {
        Listener l;
        l._owner = _owner;
        l._key = _key;
        l._type = _type;
        return l;
    }

    // Calls the handler unless its owner is gone; the owner is kept alive for the call.
    void operator()(Event& event) const
    {
        if (!_life.isGuarded()) {
            _fn(event);
            return;
        }
        auto keep = _life.lock();
        if (keep) _fn(event);
    }

private:
    template <typename T, typename E>
    static Listener method(T* self, runtime::WeakRef<const void> life, void (T::*fn)(E&))
    {
        Listener l;
        l._owner = static_cast<const void*>(self);
        static_assert(sizeof(fn) <= sizeof(l._key), "member function pointer too large");
        std::memcpy(l._key.data(), &fn, sizeof(fn));
        l._type = &typeid(T);
        l._fn = [self, fn](Event& event) {
            if constexpr (std::is_same_v<E, Event>) {
                (self->*fn)(event);
            } else {
                auto* typed = dynamic_cast<E*>(&event);
                if (!typed) {
                    QLOG("ERROR: listener for \"", event.type(), "\" expects another event class; skipped");
                    return;
                }
                (self->*fn)(*typed);
            }
        };
        l._life = std::move(life);
        return l;
    }

    // What a call reads comes first; identity after.
    Fn _fn;
    runtime::WeakRef<const void> _life;
    const void* _owner = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> _key{};
    const std::type_info* _type = nullptr;
    const void* _unfollowed = nullptr;
};

} // namespace platform::events
