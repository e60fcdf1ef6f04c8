#pragma once
// A standard allocator over a TickStore, for std::allocate_shared: the shared record and the object together
// take one slot of the store; arrays come from the heap.

#include <cstddef>
#include <new>

namespace assets {

template <typename T, typename Store> class TickAllocator {
public:
    using value_type = T;

    TickAllocator() = default;
    template <typename U> TickAllocator(const TickAllocator<U, Store>&) noexcept { }

    T* allocate(std::size_t count)
    {
        if (count == 1) {
            static_assert(sizeof(T) <= Store::SLOT && alignof(T) <= Store::ALIGN, "the store's slots are too small");
            return static_cast<T*>(Store::instance().take());
        }
        return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T* pointer, std::size_t count) noexcept
    {
        if (count == 1)
            Store::instance().give(pointer);
        else
            ::operator delete(pointer, std::align_val_t(alignof(T)));
    }

    template <typename U> bool operator==(const TickAllocator<U, Store>&) const noexcept { return true; }
};

} // namespace assets
