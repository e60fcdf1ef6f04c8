/*
 * Integer helpers that stay defined at the limits of int.
 */
#include "math/Fast.h"

#include "platform/runtime/NumberFormat.h"

namespace math {

int Fast::fastAbs(int a)
{
    // Its negation doesn't fit in an int.
    if (a == INT_MIN_VALUE) return a;
    return a < 0 ? -a : a;
}

int Fast::toInt(double x)
{
    return platform::runtime::NumberFormat::toInt(x);
}

} // namespace math
