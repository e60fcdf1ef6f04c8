#pragma once
// An allocator whose elements are left uninitialised when made without a value: a picture's pixels that are
// about to be written whole (a decode, a copy) are not cleared first, a pass over every pixel saved.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace platform::display {

template <class T> class PixelAllocator : public std::allocator<T> {
public:
    template <class U> struct rebind {
        using other = PixelAllocator<U>;
    };

    PixelAllocator() noexcept = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) noexcept { }

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

} // namespace platform::display
