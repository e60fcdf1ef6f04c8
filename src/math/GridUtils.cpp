/*
 * Computes grid layouts and positions in floating point, with zero divisors caught first.
 */
#include "math/GridUtils.h"

#include "math/Fast.h"
#include "platform/runtime/Log.h"

#include <cmath>

namespace math {

platform::geom::Point GridUtils::calcGrid(int n)
{
    // For 5 cells the root is about 2.24, giving 3 columns and 2 rows. Negative counts act as 0.
    double root = std::sqrt(static_cast<double>(n < 0 ? 0 : n));
    return {std::ceil(root), std::floor(root + 0.5)};
}

platform::geom::Point GridUtils::gridPos(int i, int cols)
{
    if (cols == 0) {
        QLOG("ERROR: gridPos with 0 columns");
        return {0, 0};
    }
    // The remainder in 64 bits: INT_MIN % -1 overflows in 32.
    long long col = static_cast<long long>(i) % cols;
    // Index 7 in 3 columns is column 1, row 2.
    return {static_cast<double>(col), std::trunc(static_cast<double>(i) / cols)};
}

int GridUtils::snapTo(int v, int step)
{
    if (step == 0) {
        QLOG("ERROR: snapTo with a step of 0");
        return v;
    }
    // Halves round up: 12 with step 8 gives 16, and -12 gives -8.
    return Fast::toInt(step * std::floor(static_cast<double>(v) / step + 0.5));
}

} // namespace math
