#include "math/Fast.h"

#include <cmath>

namespace math {

int Fast::fastAbs(int a)
{
    if (a == INT_MIN_VALUE) return a;
    return a < 0 ? -a : a;
}

int Fast::toInt(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT_MAX_VALUE;
    if (x <= -2147483648.0) return INT_MIN_VALUE;
    return static_cast<int>(x);
}

} // namespace math
