#pragma once
// The hits of a multi-hit ray cast, nearest first. A list can be reused: every cast empties it first.

#include "platform/physics/RayResult.h"

#include <vector>

namespace platform::physics {

class RayResultList {
public:
    void clear() { _results.clear(); }
    std::size_t size() const { return _results.size(); }
    bool empty() const { return _results.empty(); }
    const RayResult& at(std::size_t i) const { return _results.at(i); }
    auto begin() const { return _results.begin(); }
    auto end() const { return _results.end(); }
    void push(RayResult result) { _results.push_back(std::move(result)); }
    std::vector<RayResult>& results() { return _results; }

private:
    std::vector<RayResult> _results;
};

} // namespace platform::physics
