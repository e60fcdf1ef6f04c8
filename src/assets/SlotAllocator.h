#pragma once
// A standard allocator over SlotStore, for std::allocate_shared: single objects come from the store of their
// size (the shared record and the object together), arrays from the heap.

#include "assets/SlotStore.h"

#include <cstddef>
#include <new>

namespace assets {

template <typename T> class SlotAllocator {
public:
    using value_type = T;

    SlotAllocator() = default;
    template <typename U> SlotAllocator(const SlotAllocator<U>&) noexcept { }

    T* allocate(std::size_t count)
    {
        if (count == 1) return static_cast<T*>(SlotStore<sizeof(T), alignof(T)>::instance().take());
        return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T* pointer, std::size_t count) noexcept
    {
        if (count == 1)
            SlotStore<sizeof(T), alignof(T)>::instance().give(pointer);
        else
            ::operator delete(pointer, std::align_val_t(alignof(T)));
    }

    template <typename U> bool operator==(const SlotAllocator<U>&) const noexcept { return true; }
};

} // namespace assets
