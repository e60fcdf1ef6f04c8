#pragma once
// An opaque collision tag. Bodies carry an ordered set of tags and interaction listeners match on them; two
// tags are the same tag only when they are the same object.

#include <cstdint>
#include <memory>
#include <string>

namespace platform::physics {

class CbType {
public:
    static std::shared_ptr<CbType> create();
    std::uint64_t id() const { return _id; }
    std::string toString() const;

private:
    explicit CbType(std::uint64_t id) : _id(id) { }
    std::uint64_t _id;
};

} // namespace platform::physics
