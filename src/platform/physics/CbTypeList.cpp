/*
 * Keeps tags unique by object identity with a linear search, and informs the owner, when there is
 * one, only after the list has really changed.
 */
#include "platform/physics/CbTypeList.h"

#include "platform/physics/Body.h"

#include <algorithm>

namespace platform::physics {

bool CbTypeList::add(const std::shared_ptr<CbType>& type)
{
    // Refusing null here keeps every stored entry dereferenceable.
    if (!type || has(type.get())) return false;
    _types.push_back(type);
    if (_owner) _owner->tagsChanged();
    return true;
}

bool CbTypeList::remove(const std::shared_ptr<CbType>& type)
{
    auto it = std::find(_types.begin(), _types.end(), type);
    if (it == _types.end()) return false;
    _types.erase(it);
    if (_owner) _owner->refreshFilters();
    return true;
}

bool CbTypeList::has(const CbType* type) const
{
    for (const auto& t : _types)
        if (t.get() == type) return true;
    return false;
}

} // namespace platform::physics
