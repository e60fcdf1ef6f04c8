#include "platform/physics/MarchingSquares.h"

#include "platform/physics/ChipmunkAutogeometry.h"
#include "platform/runtime/Error.h"

#include <cmath>
#include <exception>

namespace platform::physics {

namespace {

// Samples far below the threshold: the ring of cells around the bounds. Large enough that a crossing
// towards it lands on the bounds edge.
constexpr double OUTSIDE = -1.0e9;

struct Trace {
    const MarchingSquares::IsoFunction* iso;
    double left, top; // first grid line (one cell outside the bounds)
    double cellW, cellH;
    long columns, rows; // grid samples along x and y, ring included
    int quality;
    cpPolylineSet* lines;
    std::exception_ptr error;

    // The engine's density: inside where above 0, that is where iso < 0.
    double sample(double x, double y)
    {
        if (error) return OUTSIDE;
        // The ring: the first and last grid line on each axis and everything beyond the inner grid.
        double epsX = cellW * 1e-9, epsY = cellH * 1e-9;
        if (x < left + cellW - epsX || x > left + cellW * static_cast<double>(columns - 2) + epsX ||
            y < top + cellH - epsY || y > top + cellH * static_cast<double>(rows - 2) + epsY)
            return OUTSIDE;
        try {
            return -(*iso)(x, y);
        } catch (...) {
            error = std::current_exception();
            return OUTSIDE;
        }
    }

    // Moves a crossing that lies on a cell edge closer to the true zero of the function.
    cpVect refine(cpVect p)
    {
        if (quality <= 0) return p;
        double fx = (p.x - left) / cellW;
        double fy = (p.y - top) / cellH;
        bool onColumn = std::fabs(fx - std::round(fx)) < 1e-7;
        bool onRow = std::fabs(fy - std::round(fy)) < 1e-7;
        if (onColumn == onRow) return p; // on a grid corner (or nowhere known): nothing to narrow
        cpVect a, b;
        if (onColumn) {
            double x = left + std::round(fx) * cellW;
            double j = std::floor(fy);
            a = cpv(x, top + j * cellH);
            b = cpv(x, top + (j + 1.0) * cellH);
        } else {
            double y = top + std::round(fy) * cellH;
            double i = std::floor(fx);
            a = cpv(left + i * cellW, y);
            b = cpv(left + (i + 1.0) * cellW, y);
        }
        double fa = sample(a.x, a.y), fb = sample(b.x, b.y);
        if ((fa > 0.0) == (fb > 0.0)) return p;
        for (int k = 0; k < quality; ++k) {
            double fp = sample(p.x, p.y);
            if (fp == 0.0) break;
            if ((fp > 0.0) == (fa > 0.0)) {
                a = p;
                fa = fp;
            } else {
                b = p;
                fb = fp;
            }
            double t = fa / (fa - fb);
            p = cpvlerp(a, b, t);
        }
        return p;
    }
};

cpFloat sampleFunc(cpVect point, void* data)
{
    return static_cast<Trace*>(data)->sample(point.x, point.y);
}

void segmentFunc(cpVect v0, cpVect v1, void* data)
{
    auto* trace = static_cast<Trace*>(data);
    if (trace->error) return;
    cpVect r0 = trace->refine(v0);
    cpVect r1 = trace->refine(v1);
    if (cpveql(r0, r1)) return;
    cpPolylineSetCollectSegment(r0, r1, trace->lines);
}

} // namespace

std::vector<GeomPoly> MarchingSquares::run(const IsoFunction& iso, const AABB& bounds, Vec2 cellSize, int quality)
{
    if (!iso) throw runtime::Error("Error: MarchingSquares needs an iso function");
    if (!std::isfinite(bounds.x) || !std::isfinite(bounds.y) || !std::isfinite(bounds.width) ||
        !std::isfinite(bounds.height) || bounds.width < 0.0 || bounds.height < 0.0)
        throw runtime::Error("Error: MarchingSquares bounds must be finite with sizes >= 0");
    if (!(cellSize.x > 0.0) || !(cellSize.y > 0.0) || !cellSize.isFinite())
        throw runtime::Error("Error: MarchingSquares cell size must be positive and finite");
    if (quality < 0) throw runtime::Error("Error: MarchingSquares quality cannot be negative");
    double cellsX = std::max(1.0, std::ceil(bounds.width / cellSize.x));
    double cellsY = std::max(1.0, std::ceil(bounds.height / cellSize.y));
    // One ring of cells outside the bounds on every side closes the outlines that the bounds cut.
    double columns = cellsX + 3.0, rows = cellsY + 3.0;
    if (columns * rows > MAX_SAMPLES)
        throw runtime::Error("Error: MarchingSquares grid too large for the bounds and cell size");

    Trace trace{&iso,
                bounds.x - cellSize.x,
                bounds.y - cellSize.y,
                cellSize.x,
                cellSize.y,
                static_cast<long>(columns),
                static_cast<long>(rows),
                quality,
                cpPolylineSetNew(),
                nullptr};
    cpBB bb = cpBBNew(trace.left, trace.top, trace.left + cellSize.x * (columns - 1.0),
                      trace.top + cellSize.y * (rows - 1.0));
    cpMarchSoft(bb, static_cast<unsigned long>(columns), static_cast<unsigned long>(rows), 0.0, segmentFunc, &trace,
                sampleFunc, &trace);

    std::vector<GeomPoly> outlines;
    for (int i = 0; !trace.error && i < trace.lines->count; ++i) {
        cpPolyline* line = trace.lines->lines[i];
        if (line->count < 4 || !cpPolylineIsClosed(line)) continue;
        GeomPoly poly;
        for (int k = 0; k < line->count - 1; ++k) poly.push(Vec2(line->verts[k].x, line->verts[k].y));
        outlines.push_back(std::move(poly));
    }
    cpPolylineSetFree(trace.lines, cpTrue);
    if (trace.error) std::rethrow_exception(trace.error);
    return outlines;
}

} // namespace platform::physics
