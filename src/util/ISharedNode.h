#pragma once
// What the network registry calls on a shared-value node: a value received from a peer during play arrives
// through evaluate with input index -1; one received while editing becomes the node's start value.

#include <memory>

namespace core {
class IEntity;
}

namespace util {

class ISharedNode {
public:
    virtual ~ISharedNode() = default;
    virtual void evaluate(const std::shared_ptr<core::IEntity>& entity, int value, int inputIndex) = 0;
    virtual int set_startVal(int value) = 0;
};

} // namespace util
