#pragma once
// A non-owning link to a shared object: the raw pointer to use and a weak_ptr to the object's owner block that
// tells whether it is still there. get() is null once the object is gone; lock() keeps it alive for a call.
// An unguarded link (made with unguarded()) has no owner block and hands out its pointer as it is: whoever
// makes one vouches for the object's lifetime.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform::runtime {

template <typename T> class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) { }
    // Links a shared object (null links nothing).
    template <typename U>
    requires std::is_convertible_v<U*, T*> WeakRef(const std::shared_ptr<U>& object)
        : _guarded(true), _object(object.get()), _life(object)
    {
        if (!_object) reset();
    }
    // Links `object`, alive for as long as `life` is: any weak_ptr that shares the object's owner block (the
    // object's own, or an owner's that outlives it). A life that never pointed at anything links nothing.
    WeakRef(T* object, std::weak_ptr<const void> life) : _guarded(true), _object(object), _life(std::move(life))
    {
        if (!_object || isEmpty(_life)) reset();
    }

    // Links an object that derives from std::enable_shared_from_this through its own weak_from_this(). An object
    // that is not shared-owned (yet) cannot be followed: the link is empty then (see isShared).
    static WeakRef of(T* object)
    {
        if (!object) return {};
        return WeakRef(object, std::weak_ptr<const void>(object->weak_from_this()));
    }
    // Whether `object` is shared-owned now, so that of() can follow it.
    static bool isShared(const T* object) { return object && !isEmpty(object->weak_from_this()); }
    // A link that only tells whether `life`'s object still lives: for a callback tied to an owner it does not point
    // at. get() returns a marker address (never to be dereferenced) while it does; an empty life links nothing.
    static WeakRef tiedTo(std::weak_ptr<const void> life) requires std::is_same_v<T, const void>
    {
        static const char marker = 0;
        return WeakRef(&marker, std::move(life));
    }
    // A link without an owner block: get() always returns `object`.
    static WeakRef unguarded(T* object)
    {
        WeakRef r;
        r._object = object;
        return r;
    }

    // The object, or null once it is gone (or when nothing is linked).
    T* get() const
    {
        if (_guarded && _life.expired()) return nullptr;
        return _object;
    }
    // A strong pointer for the duration of a call; null once the object is gone. For an unguarded link the
    // pointer owns nothing.
    std::shared_ptr<T> lock() const
    {
        if (!_guarded) return std::shared_ptr<T>(std::shared_ptr<T>(), _object);
        auto owner = _life.lock();
        if (!owner) return nullptr;
        return std::shared_ptr<T>(owner, _object);
    }
    bool expired() const { return get() == nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    bool isGuarded() const { return _guarded; }
    // The raw pointer whether or not the object still lives (for identity, never to be dereferenced).
    const T* address() const { return _object; }
    const std::weak_ptr<const void>& life() const { return _life; }

    void reset()
    {
        _object = nullptr;
        _life.reset();
        _guarded = false;
    }

    // Whether both links follow the same owner block (two unguarded links: the same pointer).
    template <typename U> bool sameOwner(const WeakRef<U>& other) const
    {
        if (_guarded != other.isGuarded()) return false;
        if (!_guarded) return static_cast<const void*>(_object) == static_cast<const void*>(other.address());
        return !_life.owner_before(other.life()) && !other.life().owner_before(_life);
    }

    // A weak_ptr that never pointed at anything is empty, not expired: owner_before tells the two apart.
    template <typename U> static bool isEmpty(const std::weak_ptr<U>& life)
    {
        std::weak_ptr<U> empty;
        return !life.owner_before(empty) && !empty.owner_before(life);
    }

private:
    // The flag first: a caller that only asks whether the link is guarded reads the first bytes.
    bool _guarded = false;
    T* _object = nullptr;
    std::weak_ptr<const void> _life;
};

} // namespace platform::runtime
