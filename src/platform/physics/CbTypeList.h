#pragma once
// A body's collision tags in the order they were added; adding a tag twice keeps one entry. A change is
// reported to the owning body, so that listeners match tags added while the body is already in a space.

#include "platform/physics/CbType.h"

#include <memory>
#include <vector>

namespace platform::physics {

class Body;

class CbTypeList {
public:
    explicit CbTypeList(Body* owner = nullptr) : _owner(owner) { }
    CbTypeList(const CbTypeList&) = delete;
    CbTypeList& operator=(const CbTypeList&) = delete;

    // Returns false (and changes nothing) for a null tag or one already present.
    bool add(const std::shared_ptr<CbType>& type);
    bool remove(const std::shared_ptr<CbType>& type);
    bool has(const CbType* type) const;
    bool has(const std::shared_ptr<CbType>& type) const { return has(type.get()); }
    std::size_t size() const { return _types.size(); }
    bool empty() const { return _types.empty(); }
    const std::shared_ptr<CbType>& at(std::size_t i) const { return _types.at(i); }
    auto begin() const { return _types.begin(); }
    auto end() const { return _types.end(); }

private:
    std::vector<std::shared_ptr<CbType>> _types;
    Body* _owner;
};

} // namespace platform::physics
