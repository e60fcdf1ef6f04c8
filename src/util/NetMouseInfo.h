#pragma once
// The pointer of one remote player as the network registry hands it out: the position eases towards the last
// position received, halving the distance on every read until it has settled.

namespace util {

struct NetMouseInfo {
    NetMouseInfo(int px, int py) : x(px), y(py), targetX(px), targetY(py) { }

    double x;
    double y;
    double targetX;
    double targetY;
    // The handed-out position has not settled on the target yet.
    bool dirty = true;
};

} // namespace util
