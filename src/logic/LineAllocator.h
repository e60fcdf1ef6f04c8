#pragma once
// Allocates nodes and ports (with their shared-pointer counts) on the cache-line boundary their types ask for,
// from one plain heap block each: the heap's own aligned allocation splits a block on every call and leaves the
// pieces scattered, which a graph read (thousands of nodes and ports) pays for in every later allocation. The
// block's start is kept in the word before the aligned object.

#include <cstddef>
#include <cstdint>
#include <new>

namespace logic {

template <typename T> struct LineAllocator {
    using value_type = T;

    LineAllocator() = default;
    template <typename U> LineAllocator(const LineAllocator<U>&) noexcept { }

    T* allocate(size_t n)
    {
        constexpr size_t ALIGN = alignof(T) < sizeof(void*) ? sizeof(void*) : alignof(T);
        void* block = ::operator new(n * sizeof(T) + ALIGN + sizeof(void*));
        auto at = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + ALIGN - 1) & ~(uintptr_t(ALIGN) - 1);
        reinterpret_cast<void**>(at)[-1] = block;
        return reinterpret_cast<T*>(at);
    }
    void deallocate(T* p, size_t) noexcept { ::operator delete(reinterpret_cast<void**>(p)[-1]); }

    template <typename U> bool operator==(const LineAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const LineAllocator<U>&) const noexcept { return false; }
};

} // namespace logic
