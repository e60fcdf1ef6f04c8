/*
 * Builds a vector's text form and the guards that throw runtime::Error for unusable numbers. Each
 * requireFinite runs the matching NaN check first, so NaN is reported as NaN and an infinity is
 * what reaches the "must be finite" throw.
 */
#include "platform/physics/Vec2.h"

#include "platform/runtime/Error.h"

#include <sstream>

namespace platform::physics {

std::string Vec2::toString() const
{
    std::ostringstream out;
    out << "{ x: " << x << " y: " << y << " }";
    return out.str();
}

void Vec2::requireNotNaN(Vec2 v, const char* what)
{
    if (v.isNaN()) throw runtime::Error(std::string("Error: Vec2 components cannot be NaN (") + what + ")");
}

void Vec2::requireNotNaN(double v, const char* what)
{
    if (std::isnan(v)) throw runtime::Error(std::string("Error: ") + what + " cannot be NaN");
}

void Vec2::requireFinite(Vec2 v, const char* what)
{
    requireNotNaN(v, what);
    if (!v.isFinite()) throw runtime::Error(std::string("Error: ") + what + " must be finite");
}

void Vec2::requireFinite(double v, const char* what)
{
    requireNotNaN(v, what);
    if (!std::isfinite(v)) throw runtime::Error(std::string("Error: ") + what + " must be finite");
}

} // namespace platform::physics
