#pragma once
// A node of a path curve: a point the curve passes through and the control point of the segment it starts.

#include "math/Vector2D.h"

namespace math {

struct PathNode {
    Vector2DPtr position = std::make_shared<Vector2D>();
    Vector2DPtr control = std::make_shared<Vector2D>();
};

} // namespace math
