#pragma once
// How a body takes part in the simulation: STATIC never moves, KINEMATIC moves only by its own velocity and
// pushes dynamic bodies, DYNAMIC is moved by gravity, contacts and impulses.

namespace platform::physics {

enum class BodyType { STATIC, DYNAMIC, KINEMATIC };

inline const char* bodyTypeName(BodyType type)
{
    switch (type) {
    case BodyType::STATIC:
        return "STATIC";
    case BodyType::KINEMATIC:
        return "KINEMATIC";
    case BodyType::DYNAMIC:
        break;
    }
    return "DYNAMIC";
}

} // namespace platform::physics
