#pragma once
// Grid arithmetic: a near-square grid for a number of cells, the cell of an index, snapping to a grid.

#include "platform/geom/Point.h"

namespace math {

class GridUtils {
public:
    // x = ceil(sqrt(n)) columns, y = floor(sqrt(n) + 0.5) rows; x * y >= n.
    static platform::geom::Point calcGrid(int n);
    // Column and row of index i in a grid of `cols` columns; 0 columns is logged and gives the origin.
    static platform::geom::Point gridPos(int i, int cols);
    // step * floor(v / step + 0.5); a step of 0 is logged and gives v.
    static int snapTo(int v, int step);
};

} // namespace math
