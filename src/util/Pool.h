#pragma once
// Keeps released objects of one type for reuse; the last one released is handed out first. Objects come from
// an allocator the owner supplies; the pool never inspects or resets them and has no upper bound.

#include <functional>
#include <vector>

namespace util {

template <typename T> class Pool {
public:
    using Allocator = std::function<T()>;

    // Makes `len` objects up front, in order; a count of 0 or less starts empty.
    explicit Pool(Allocator allocator, int len = 0) : _len(len), _allocator(std::move(allocator))
    {
        if (len > 0 && _allocator) {
            objects.reserve(static_cast<size_t>(len));
            for (int k = 0; k < len; ++k) objects.push_back(_allocator());
        }
    }

    // The last released (or made) object, or a new one from the allocator when none is kept.
    T getObject()
    {
        if (!objects.empty()) {
            T object = std::move(objects.back());
            objects.pop_back();
            return object;
        }
        ++totalAllocated;
        return _allocator ? _allocator() : T{};
    }

    // Keeps the object for reuse; the same object released twice is kept twice.
    void releaseObject(T object) { objects.push_back(std::move(object)); }

    void destroy()
    {
        _allocator = nullptr;
        objects.clear();
        objects.shrink_to_fit();
    }

    int get_len() const { return _len; }

    std::vector<T> objects;
    int totalAllocated = 0;

private:
    int _len;
    Allocator _allocator;
};

} // namespace util
