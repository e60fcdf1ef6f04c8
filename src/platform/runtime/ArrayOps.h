#pragma once
// Array edits with the program's index rules: a negative position counts from the end, a position past the
// end removes nothing and inserts at the end. Nothing here reads or writes outside the vector.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform::runtime {

class ArrayOps {
public:
    // Removes up to `count` items from `pos` and returns them. A negative pos counts from the end (clamped to
    // the start); pos past the end or a negative count removes nothing.
    template <typename T> static std::vector<T> splice(std::vector<T>& items, long long pos, long long count)
    {
        auto length = static_cast<long long>(items.size());
        if (count < 0 || pos > length) return {};
        if (pos < 0) pos = std::max(length + pos, 0LL);
        long long end = std::min(pos + count, length);
        std::vector<T> removed(items.begin() + pos, items.begin() + end);
        items.erase(items.begin() + pos, items.begin() + end);
        return removed;
    }

    // Inserts before `pos`: a negative pos counts from the end (clamped to the start), past the end appends.
    template <typename T, typename V> static void insert(std::vector<T>& items, long long pos, V&& item)
    {
        auto length = static_cast<long long>(items.size());
        if (pos < 0) pos = std::max(length + pos, 0LL);
        if (pos > length) pos = length;
        items.insert(items.begin() + pos, std::forward<V>(item));
    }

    // Removes the first item equal to `item`; false when there is none.
    template <typename T, typename V> static bool remove(std::vector<T>& items, const V& item)
    {
        auto it = std::find(items.begin(), items.end(), item);
        if (it == items.end()) return false;
        items.erase(it);
        return true;
    }

    // Position of the first item equal to `item` at or after `from`, or -1.
    template <typename T, typename V>
    static long long indexOf(const std::vector<T>& items, const V& item, long long from = 0)
    {
        auto length = static_cast<long long>(items.size());
        if (from < 0) from = std::max(length + from, 0LL);
        for (long long i = from; i < length; ++i)
            if (items[static_cast<size_t>(i)] == item) return i;
        return -1;
    }

    // Items from `pos` up to (not including) `end`; negative values count from the end, both are clamped.
    template <typename T> static std::vector<T> slice(const std::vector<T>& items, long long pos, long long end)
    {
        auto length = static_cast<long long>(items.size());
        if (pos < 0) pos = std::max(length + pos, 0LL);
        if (end < 0) end = std::max(length + end, 0LL);
        pos = std::min(pos, length);
        end = std::min(end, length);
        if (end <= pos) return {};
        return std::vector<T>(items.begin() + pos, items.begin() + end);
    }
    template <typename T> static std::vector<T> slice(const std::vector<T>& items, long long pos)
    {
        return slice(items, pos, static_cast<long long>(items.size()));
    }
};

} // namespace platform::runtime
