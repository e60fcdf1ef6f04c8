#pragma once
// Where a one-element splice at `position` removes in a list of `size` entries: a negative position counts from
// the end (and is 0 when still negative), a position at or past the end removes nothing.

#include <cstddef>
#include <optional>

namespace assets {

inline std::optional<size_t> spliceIndex(int position, size_t size)
{
    long long index = position < 0 ? static_cast<long long>(size) + position : position;
    if (index < 0) index = 0;
    if (static_cast<size_t>(index) >= size) return std::nullopt;
    return static_cast<size_t>(index);
}

} // namespace assets
