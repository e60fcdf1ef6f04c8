#pragma once
// A listener with identity: (owner, handler) decides equality, so registering the same one twice adds
// nothing and removal finds it. An owner held through a weak_ptr ends the registration when it is gone:
// the dispatcher then skips and drops it instead of calling into a destroyed object.

#include "platform/events/Event.h"
#include "platform/runtime/Log.h"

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
        return method(obj.get(), std::weak_ptr<const void>(obj), fn);
    }

    // self->fn(event); self's lifetime is taken from enable_shared_from_this when it is already shared-owned
    // (inside a constructor it is not: then the owner must remove the listener before it goes, or the
    // listener must sit on self, whose lifetime is the dispatcher's own).
    template <typename T, typename E> static Listener method(T* self, void (T::*fn)(E&))
    {
        std::weak_ptr<const void> life;
        if constexpr (requires { self->weak_from_this(); }) life = self->weak_from_this();
        return method(self, life, fn);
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
        l.setLife(life);
        return l;
    }

    // An anonymous callback: a fresh identity each call; keep the Listener to remove it later.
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
    bool isAlive() const { return !_hasLife || !_life.expired(); }
    const void* owner() const { return _owner; }

    // Calls the handler unless its owner is gone; the owner is kept alive for the call.
    void operator()(Event& event) const
    {
        if (!_hasLife) {
            _fn(event);
            return;
        }
        auto keep = _life.lock();
        if (keep) _fn(event);
    }

private:
    template <typename T, typename E> static Listener method(T* self, std::weak_ptr<const void> life, void (T::*fn)(E&))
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
        l.setLife(life);
        return l;
    }

    void setLife(const std::weak_ptr<const void>& life)
    {
        // A weak_ptr that never pointed at anything is empty, not expired: owner_before tells them apart.
        std::weak_ptr<const void> empty;
        _hasLife = life.owner_before(empty) || empty.owner_before(life);
        _life = life;
    }

    const void* _owner = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> _key{};
    const std::type_info* _type = nullptr;
    Fn _fn;
    std::weak_ptr<const void> _life;
    bool _hasLife = false;
};

} // namespace platform::events
