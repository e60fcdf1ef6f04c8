/*
 * Records drawing commands as a list of layers, each holding at most one fill and the strokes made
 * while it was current, and answers bounds, hit tests and painting from that list. Fill and line
 * calls choose the layer or stroke run that later geometry goes into; segments and closed shapes
 * are then appended to the fill path and the stroke run alike. Changes raise _version, and the
 * kept bounds and raster are valid only while their own number still matches it. Rasterising polls
 * bitmap fills for new pixels first, then paints through cairo and copies the pixels out.
 */
#include "platform/display/Graphics.h"

#include "platform/display/ArgbPixel.h"
#include "platform/runtime/Log.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>

namespace platform::display {

namespace {

// Kappa of the four-Bezier ellipse: control points at this fraction of the radius along the tangents.
constexpr double KAPPA = 0.5522847498307936;
// Largest raster side; beyond it the drawing is cut (no texture is larger).
constexpr int MAX_RASTER_SIDE = 8192;

// Starts inside out, with minima at plus infinity and maxima at minus infinity, so the first point
// added sets all four sides. Until then `any` is false and the sides must not be used as numbers.
struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    bool any = false;

    void add(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        any = true;
    }
    void add(const Box& o)
    {
        // An empty box must be skipped: adding its infinite corners would stretch this one to
        // infinity.
        if (!o.any) return;
        add(o.minX, o.minY);
        add(o.maxX, o.maxY);
    }
    void grow(double by)
    {
        if (!any) return;
        minX -= by;
        minY -= by;
        maxX += by;
        maxY += by;
    }
};

// One-dimensional extreme of a quadratic Bezier p0 p1 p2, added through `add` when it lies inside (0, 1).
template <typename Add> void quadExtreme(double p0, double p1, double p2, Add add)
{
    // The extreme is where the derivative is zero, at t = (p0 - p1) / (p0 - 2 p1 + p2). For 0, 10,
    // 0 that is -10 / -20 = 0.5. A zero denominator means the coordinate changes evenly with t, so
    // the end points are already its extremes.
    double denom = p0 - 2 * p1 + p2;
    if (denom == 0) return;
    double t = (p0 - p1) / denom;
    if (t > 0 && t < 1) add(t);
}

cairo_matrix_t toCairo(const geom::Matrix& m)
{
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return cm;
}

bool invertible(const geom::Matrix& m)
{
    // NaN also compares unequal to 0, so the finiteness tests are needed as well. A matrix that
    // fails here must not reach cairo_matrix_invert in paint().
    double det = m.a * m.d - m.b * m.c;
    return det != 0 && std::isfinite(det) && std::isfinite(m.tx) && std::isfinite(m.ty);
}

// The narrower device-space width of a stroke `width` user units wide through the context's matrix.
double deviceWidth(cairo_t* cr, double width)
{
    // Sends one vector along each axis through the matrix and takes the shorter result: width 4 at
    // scale 0.2 by 1 gives 0.8 and 4, hence 0.8.
    double ax = width, ay = 0, bx = 0, by = width;
    cairo_user_to_device_distance(cr, &ax, &ay);
    cairo_user_to_device_distance(cr, &bx, &by);
    return std::min(std::hypot(ax, ay), std::hypot(bx, by));
}

double channel(uint32_t color, int shift)
{
    // For colour 0xFF8000, shift 8 picks 0x80, which is 128 / 255, about 0.502.
    return ((color >> shift) & 0xFF) / 255.0;
}

// The cairo context hit tests build their paths in; one per thread, never drawn into.
struct HitContext {
    // Members are initialised in the order they are declared, so the surface has to stay above the
    // context created on it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ~HitContext()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

cairo_t* hitContext()
{
    // Made on a thread's first hit test and kept for later ones. The caller borrows the pointer
    // and must not destroy it.
    thread_local std::unique_ptr<HitContext> context;
    // A context that went into an error state would answer every later test with false: make a new one.
    if (!context || cairo_status(context->cr) != CAIRO_STATUS_SUCCESS) context = std::make_unique<HitContext>();
    return context->cr;
}

// Coordinates that are not finite would put cairo into an error state; such commands are dropped.
bool finite(std::initializer_list<double> values)
{
    // Stops at the first bad value, so one command logs one error at most.
    for (double v : values) {
        if (!std::isfinite(v)) {
            QLOG("ERROR: drawing command with a coordinate that is not a finite number is ignored");
            return false;
        }
    }
    return true;
}

} // namespace

void Graphics::touched()
{
    // The count rises before the callback runs, so an owner that asks for version() or bounds()
    // inside it gets the new state. Callers therefore finish their own changes before they call
    // this.
    ++_version;
    if (_onChange) _onChange();
}

void Graphics::beginLayer(std::optional<FillStyle> fill)
{
    // A last layer that holds nothing is taken over instead of left behind: beginFill, endFill,
    // beginFill makes two layers, not three. Two beginFill calls in a row do make two, since the
    // first layer already has a fill.
    bool reuse =
        !_layers.empty() && !_layers.back().fill && _layers.back().fillPath.empty() && _layers.back().strokes.empty();
    if (reuse)
        _layers.back().fill = std::move(fill);
    else
        _layers.push_back(Layer{std::move(fill), {}, {}});
    _fillOpen = _layers.back().fill.has_value();
    // The layer's paths are still empty, so the next segment has to record a MOVE to the pen
    // first. A line style that is set carries on, but in a new run of this layer, so that its
    // strokes are painted after this layer's fill.
    _fillNeedsMove = true;
    _runNeedsStart = true;
}

Graphics::Layer& Graphics::currentLayer()
{
    // A line drawn before any fill call finds no layer yet. An open fill implies that a layer
    // exists, which is why code guarded by _fillOpen uses _layers.back() directly.
    if (_layers.empty()) _layers.push_back(Layer{});
    return _layers.back();
}

Graphics::StrokeRun& Graphics::currentRun()
{
    Layer& layer = currentLayer();
    if (_runNeedsStart || layer.strokes.empty()) {
        // Needs _line to be set, which both callers test, and the pen still at the start of the
        // coming segment. The run copies the style, so later lineStyle calls leave strokes already
        // recorded as they are.
        layer.strokes.push_back(StrokeRun{*_line, {PathOp{PathOp::MOVE, _penX, _penY}}});
        _runNeedsStart = false;
    }
    return layer.strokes.back();
}

void Graphics::clear()
{
    // The version is counted on, not reset, so bounds or a raster kept from before the call cannot
    // match the emptied drawing.
    _layers.clear();
    _fillOpen = false;
    _fillNeedsMove = true;
    _line.reset();
    _runNeedsStart = true;
    _penX = _penY = 0;
    touched();
}

void Graphics::beginFill(uint32_t color, double alpha)
{
    FillStyle fill;
    fill.kind = FillStyle::SOLID;
    fill.color = color & 0xFFFFFF;
    // NaN counts as opaque and is tested first, because clamping does not turn it into a number
    // within the range. An alpha of 1.5 becomes 1.
    fill.alpha = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
    beginLayer(std::move(fill));
    touched();
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const geom::Matrix* matrix, bool repeat, bool smooth)
{
    if (!bitmap) {
        QLOG("ERROR: beginBitmapFill without a bitmap; the shapes that follow are not filled");
        // Opening a layer without a fill also ends the previous fill, so later shapes do not go on
        // filling with it.
        beginLayer(std::nullopt);
        touched();
        return;
    }
    FillStyle fill;
    fill.kind = FillStyle::BITMAP;
    // The version has to be read before the pointer is moved from on the next line. version()
    // later compares against it to notice changed pixels.
    fill.bitmapVersion = bitmap->version();
    fill.bitmap = std::move(bitmap);
    if (matrix) fill.matrix = *matrix;
    fill.repeat = repeat;
    fill.smooth = smooth;
    beginLayer(std::move(fill));
    touched();
}

void Graphics::beginGradientFill(GradientType type, const std::vector<uint32_t>& colors,
                                 const std::vector<double>& alphas, const std::vector<double>& ratios,
                                 const geom::Matrix* matrix)
{
    // Lists of different lengths are cut to the shortest: 3 colours, 2 alphas and 3 ratios give 2
    // stops.
    size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
    if (n == 0) {
        QLOG("ERROR: beginGradientFill needs as many colours, alphas and ratios, at least one each; got ",
             colors.size(), ", ", alphas.size(), ", ", ratios.size());
        beginLayer(std::nullopt);
        touched();
        return;
    }
    FillStyle fill;
    fill.kind = FillStyle::GRADIENT;
    fill.gradientType = type;
    if (matrix) fill.matrix = *matrix;
    for (size_t i = 0; i < n; ++i) {
        // Ratio 51 becomes offset 0.2. Ratios outside 0..255 land on the nearer end, and NaN goes
        // to the start.
        double offset = std::isnan(ratios[i]) ? 0 : std::clamp(ratios[i], 0.0, 255.0) / 255.0;
        double a = std::isnan(alphas[i]) ? 1 : std::clamp(alphas[i], 0.0, 1.0);
        fill.stops.push_back({offset, colors[i] & 0xFFFFFF, a});
    }
    beginLayer(std::move(fill));
    touched();
}

void Graphics::endFill()
{
    // Without an open fill the version stays as it is and the owner is not called, so a stray call
    // causes no redraw.
    if (!_fillOpen) return;
    beginLayer(std::nullopt);
    touched();
}

void Graphics::lineStyle()
{
    if (!_line) return;
    _line.reset();
    // If a style is set again, its strokes must go into a run of their own, because each run has a
    // single style.
    _runNeedsStart = true;
    touched();
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, bool pixelHinting)
{
    if (std::isnan(thickness)) {
        lineStyle();
        return;
    }
    (void)pixelHinting;
    LineStyle style;
    // A negative thickness becomes 0 and so a hairline; 400 becomes 255. NaN has already ended
    // stroking above.
    style.thickness = std::clamp(thickness, 0.0, 255.0);
    style.color = color & 0xFFFFFF;
    style.alpha = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
    _line = style;
    _runNeedsStart = true;
    touched();
}

void Graphics::moveTo(double x, double y)
{
    // Tested before anything is stored, so a dropped command leaves the pen and the paths as they
    // were.
    if (!finite({x, y})) return;
    _penX = x;
    _penY = y;
    // A move alone draws nothing and pathBox ignores it, so this method does not call touched()
    // and the kept bounds and raster stay valid.
    if (_fillOpen) {
        _layers.back().fillPath.push_back(PathOp{PathOp::MOVE, x, y});
        _fillNeedsMove = false;
    }
    // A run already under way takes the jump as a new subpath. One that has yet to start needs
    // nothing, since currentRun() begins it at the pen.
    if (_line && !_runNeedsStart && !_layers.empty() && !_layers.back().strokes.empty())
        _layers.back().strokes.back().path.push_back(PathOp{PathOp::MOVE, x, y});
}

void Graphics::addSegment(const PathOp& op, double endX, double endY)
{
    // The fill's opening MOVE is written only when a segment arrives: with the pen at (10, 10),
    // beginFill and lineTo(20, 10) record MOVE (10, 10), LINE (20, 10).
    if (_fillOpen) {
        auto& path = _layers.back().fillPath;
        if (_fillNeedsMove) {
            path.push_back(PathOp{PathOp::MOVE, _penX, _penY});
            _fillNeedsMove = false;
        }
        path.push_back(op);
    }
    if (_line) currentRun().path.push_back(op);
    // The pen moves last, because the opening MOVE of both the fill path and the stroke run is
    // taken from its old position. It moves even when nothing is filled or stroked, and in that
    // case the version does not change.
    _penX = endX;
    _penY = endY;
    if (_fillOpen || _line) touched();
}

void Graphics::lineTo(double x, double y)
{
    if (!finite({x, y})) return;
    addSegment(PathOp{PathOp::LINE, x, y}, x, y);
}

void Graphics::curveTo(double cx, double cy, double ax, double ay)
{
    if (!finite({cx, cy, ax, ay})) return;
    addSegment(PathOp{PathOp::QUAD, cx, cy, ax, ay}, ax, ay);
}

void Graphics::addClosedShape(const std::vector<PathOp>& ops)
{
    // `ops` must not be empty and must begin with a MOVE, whose point is taken as the start of the
    // outline.
    double startX = ops.front().x1, startY = ops.front().y1;
    if (_fillOpen) {
        auto& path = _layers.back().fillPath;
        path.insert(path.end(), ops.begin(), ops.end());
        _fillNeedsMove = false;
    }
    if (_line) {
        // Set before currentRun(), which opens a new run with a MOVE to the pen; otherwise that
        // run would begin at the point left by the previous command.
        _penX = startX;
        _penY = startY;
        auto& path = currentRun().path;
        path.insert(path.end(), ops.begin(), ops.end());
    }
    // CLOSE takes cairo's current point back to the start of the outline, so the pen goes there
    // too and a following lineTo continues from the same place in fill and stroke.
    _penX = startX;
    _penY = startY;
    if (_fillOpen || _line) touched();
}

void Graphics::drawRect(double x, double y, double width, double height)
{
    if (!finite({x, y, width, height})) return;
    // Three sides are written out, and CLOSE draws the fourth back to (x, y).
    addClosedShape({PathOp{PathOp::MOVE, x, y}, PathOp{PathOp::LINE, x + width, y},
                    PathOp{PathOp::LINE, x + width, y + height}, PathOp{PathOp::LINE, x, y + height},
                    PathOp{PathOp::CLOSE}});
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth, double ellipseHeight)
{
    if (!finite({x, y, width, height, ellipseWidth, ellipseHeight})) return;
    geom::Rectangle r = geom::Rectangle(x, y, width, height).normalized();
    // Each radius is at most half its side, so opposite corners cannot overlap: in a rectangle 100
    // wide, an ellipse width of 40 gives radius 20 and one of 300 gives 50. At the limit the
    // straight edge between two corners has length 0.
    double rx = std::min(std::abs(ellipseWidth) / 2, r.width / 2);
    double ry = std::min(std::abs(ellipseHeight) / 2, r.height / 2);
    // Without a radius on both axes there is no corner to round, so the plain rectangle is
    // recorded.
    if (!(rx > 0) || !(ry > 0)) {
        drawRect(x, y, width, height);
        return;
    }
    double l = r.x, t = r.y, rt = r.right(), b = r.bottom();
    double kx = rx * KAPPA, ky = ry * KAPPA;
    addClosedShape({
        PathOp{PathOp::MOVE, l + rx, t},
        PathOp{PathOp::LINE, rt - rx, t},
        PathOp{PathOp::CUBIC, rt - rx + kx, t, rt, t + ry - ky, rt, t + ry},
        PathOp{PathOp::LINE, rt, b - ry},
        PathOp{PathOp::CUBIC, rt, b - ry + ky, rt - rx + kx, b, rt - rx, b},
        PathOp{PathOp::LINE, l + rx, b},
        PathOp{PathOp::CUBIC, l + rx - kx, b, l, b - ry + ky, l, b - ry},
        PathOp{PathOp::LINE, l, t + ry},
        PathOp{PathOp::CUBIC, l, t + ry - ky, l + rx - kx, t, l + rx, t},
        PathOp{PathOp::CLOSE},
    });
}

void Graphics::drawCircle(double x, double y, double radius)
{
    if (!finite({x, y, radius})) return;
    // A negative radius draws the same circle as a positive one. Zero records nothing and leaves
    // the pen where it was.
    double r = std::abs(radius);
    if (!(r > 0)) return;
    // For radius 100 the control points lie about 55.23 from the ends of each quarter arc. The
    // outline starts at (x + r, y), so that is where the pen ends up.
    double k = r * KAPPA;
    addClosedShape({
        PathOp{PathOp::MOVE, x + r, y},
        PathOp{PathOp::CUBIC, x + r, y + k, x + k, y + r, x, y + r},
        PathOp{PathOp::CUBIC, x - k, y + r, x - r, y + k, x - r, y},
        PathOp{PathOp::CUBIC, x - r, y - k, x - k, y - r, x, y - r},
        PathOp{PathOp::CUBIC, x + k, y - r, x + r, y - k, x + r, y},
        PathOp{PathOp::CLOSE},
    });
}

namespace {

// PathOp is private to Graphics, so these free helpers cannot name it and get it by template
// deduction instead. A path of moves alone, or an empty one, has no segments.
template <typename Ops> bool hasSegments(const Ops& ops)
{
    using Op = typename Ops::value_type;
    return std::any_of(ops.begin(), ops.end(), [](const Op& op) { return op.kind != Op::MOVE; });
}

template <typename Ops> Box pathBox(const Ops& ops)
{
    using Op = typename Ops::value_type;
    Box box;
    // (cx, cy) is the current point and (sx, sy) the start of the subpath, to which CLOSE returns.
    // A MOVE adds nothing to the box, so a move with no segment after it does not widen the
    // bounds.
    double cx = 0, cy = 0, sx = 0, sy = 0;
    for (const auto& op : ops) {
        switch (op.kind) {
        case Op::MOVE:
            cx = sx = op.x1;
            cy = sy = op.y1;
            break;
        case Op::LINE:
            box.add(cx, cy);
            box.add(op.x1, op.y1);
            cx = op.x1;
            cy = op.y1;
            break;
        case Op::QUAD: {
            box.add(cx, cy);
            box.add(op.x2, op.y2);
            // Adds the curve's own point at t, so the box follows the curve and not its control
            // point: from (0, 0) by control (10, 20) to (20, 0), y peaks at t = 0.5 with 10, not
            // 20.
            auto at = [&](double t) {
                double u = 1 - t;
                box.add(u * u * cx + 2 * u * t * op.x1 + t * t * op.x2, u * u * cy + 2 * u * t * op.y1 + t * t * op.y2);
            };
            quadExtreme(cx, op.x1, op.x2, at);
            quadExtreme(cy, op.y1, op.y2, at);
            cx = op.x2;
            cy = op.y2;
            break;
        }
        case Op::CUBIC:
            // Only ellipse arcs are cubic; their control points lie on the bounding box, so the hull is exact.
            box.add(cx, cy);
            box.add(op.x1, op.y1);
            box.add(op.x2, op.y2);
            box.add(op.x3, op.y3);
            cx = op.x3;
            cy = op.y3;
            break;
        case Op::CLOSE:
            cx = sx;
            cy = sy;
            break;
        }
    }
    return box;
}

} // namespace

bool Graphics::isEmpty() const
{
    for (const auto& layer : _layers) {
        // Alpha is not looked at, so a fully transparent fill still counts; it can still be hit.
        if (layer.fill && hasSegments(layer.fillPath)) return false;
        for (const auto& run : layer.strokes)
            if (hasSegments(run.path)) return false;
    }
    return true;
}

geom::Rectangle Graphics::bounds() const
{
    // Compares with _version itself, not version(), because new pixels in a bitmap fill do not
    // move any path. _boundsVersion starts at 0 and _version at 1, so the first call computes.
    if (_boundsVersion == _version) return _bounds;
    Box all;
    for (const auto& layer : _layers) {
        if (layer.fill) all.add(pathBox(layer.fillPath));
        for (const auto& run : layer.strokes) {
            Box box = pathBox(run.path);
            // A line from (0, 0) to (10, 0) with thickness 4 gives the box (-2, -2) to (12, 2).
            box.grow(run.style.thickness / 2);
            all.add(box);
        }
    }
    _bounds =
        all.any ? geom::Rectangle(all.minX, all.minY, all.maxX - all.minX, all.maxY - all.minY) : geom::Rectangle();
    _boundsVersion = _version;
    return _bounds;
}

void Graphics::buildPath(cairo_t* cr, const std::vector<PathOp>& ops)
{
    cairo_new_path(cr);
    // The current point is tracked here because a QUAD stores no start point, yet its first cubic
    // control point depends on it.
    double cx = 0, cy = 0;
    for (const auto& op : ops) {
        switch (op.kind) {
        case PathOp::MOVE:
            cairo_move_to(cr, op.x1, op.y1);
            cx = op.x1;
            cy = op.y1;
            break;
        case PathOp::LINE:
            cairo_line_to(cr, op.x1, op.y1);
            cx = op.x1;
            cy = op.y1;
            break;
        case PathOp::QUAD:
            // The quadratic as a cubic: control points two thirds of the way to the quadratic's control.
            cairo_curve_to(cr, cx + 2.0 / 3 * (op.x1 - cx), cy + 2.0 / 3 * (op.y1 - cy),
                           op.x2 + 2.0 / 3 * (op.x1 - op.x2), op.y2 + 2.0 / 3 * (op.y1 - op.y2), op.x2, op.y2);
            cx = op.x2;
            cy = op.y2;
            break;
        case PathOp::CUBIC:
            cairo_curve_to(cr, op.x1, op.y1, op.x2, op.y2, op.x3, op.y3);
            cx = op.x3;
            cy = op.y3;
            break;
        case PathOp::CLOSE:
            cairo_close_path(cr);
            // Closing moves cairo's current point to the start of the subpath, and a QUAD that
            // follows has to start from there.
            if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &cx, &cy);
            break;
        }
    }
}

bool Graphics::hitTest(double x, double y) const
{
    // A cheap rejection before any path is built. The comparisons are written so that a NaN
    // coordinate fails them and gives false.
    geom::Rectangle b = bounds();
    // Hairlines add no width to the bounds but hit one pixel wide.
    if (!(x >= b.x - 1 && x <= b.right() + 1 && y >= b.y - 1 && y <= b.bottom() + 1)) return false;
    cairo_t* cr = hitContext();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bool hit = false;
    for (const auto& layer : _layers) {
        if (layer.fill && hasSegments(layer.fillPath)) {
            buildPath(cr, layer.fillPath);
            if (cairo_in_fill(cr, x, y)) hit = true;
        }
        for (const auto& run : layer.strokes) {
            if (hit) break;
            if (!hasSegments(run.path)) continue;
            buildPath(cr, run.path);
            // The context has no scaling, so widths are in local units here and a hairline is hit
            // up to half a unit from its line.
            cairo_set_line_width(cr, run.style.thickness > 0 ? run.style.thickness : 1);
            if (cairo_in_stroke(cr, x, y)) hit = true;
        }
        if (hit) break;
    }
    cairo_new_path(cr);
    return hit;
}

void Graphics::paint(cairo_t* cr, bool antialias) const
{
    cairo_save(cr);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const auto& layer : _layers) {
        if (layer.fill && hasSegments(layer.fillPath)) {
            const FillStyle& fill = *layer.fill;
            // Both stay null when there is nothing to paint: a solid fill with alpha 0, an empty
            // bitmap, a matrix that cannot be inverted or an image cairo could not create. The
            // fill is then skipped, but the layer's strokes are still drawn.
            cairo_pattern_t* pattern = nullptr;
            cairo_surface_t* image = nullptr;
            if (fill.kind == FillStyle::SOLID) {
                if (fill.alpha > 0)
                    pattern = cairo_pattern_create_rgba(channel(fill.color, 16), channel(fill.color, 8),
                                                        channel(fill.color, 0), fill.alpha);
            } else if (fill.kind == FillStyle::GRADIENT && invertible(fill.matrix)) {
                pattern = fill.gradientType == GradientType::LINEAR ? cairo_pattern_create_linear(-819.2, 0, 819.2, 0)
                                                                    : cairo_pattern_create_radial(0, 0, 0, 0, 0, 819.2);
                for (const auto& stop : fill.stops)
                    cairo_pattern_add_color_stop_rgba(pattern, stop.offset, channel(stop.color, 16),
                                                      channel(stop.color, 8), channel(stop.color, 0), stop.alpha);
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            } else if (fill.kind == FillStyle::BITMAP && !fill.bitmap->isEmpty() && invertible(fill.matrix)) {
                const BitmapData& bmd = *fill.bitmap;
                // The pixels are copied at each paint, so the fill shows the bitmap as it is now.
                // Cairo wants premultiplied colour and its own row stride, hence the conversion
                // row by row.
                image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bmd.width(), bmd.height());
                if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
                    cairo_surface_flush(image);
                    unsigned char* data = cairo_image_surface_get_data(image);
                    int stride = cairo_image_surface_get_stride(image);
                    for (int y = 0; y < bmd.height(); ++y) {
                        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
                        const uint32_t* src = bmd.data() + size_t(y) * bmd.width();
                        for (int x = 0; x < bmd.width(); ++x) row[x] = ArgbPixel::premultiply(src[x]);
                    }
                    // Cairo has to be told that the pixels were written behind its back, or it may
                    // go on using what it knew before.
                    cairo_surface_mark_dirty(image);
                    pattern = cairo_pattern_create_for_surface(image);
                    cairo_pattern_set_extend(pattern, fill.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
                    cairo_pattern_set_filter(pattern, fill.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
                }
            }
            if (pattern) {
                if (fill.kind != FillStyle::SOLID) {
                    cairo_matrix_t m = toCairo(fill.matrix);
                    // A cairo pattern matrix maps from user space to the pattern, the opposite of
                    // the fill's matrix. With a fill moved 50 to the right, user x = 50 must read
                    // pattern x = 0.
                    cairo_matrix_invert(&m);
                    cairo_pattern_set_matrix(pattern, &m);
                }
                buildPath(cr, layer.fillPath);
                cairo_set_source(cr, pattern);
                cairo_fill(cr);
                // The context and the pattern hold references of their own to what they use, so
                // only the references taken here are dropped, the image's included.
                cairo_pattern_destroy(pattern);
            }
            if (image) cairo_surface_destroy(image);
        }
        for (const auto& run : layer.strokes) {
            if (!(run.style.alpha > 0) || !hasSegments(run.path)) continue;
            const LineStyle& s = run.style;
            buildPath(cr, run.path);
            cairo_set_source_rgba(cr, channel(s.color, 16), channel(s.color, 8), channel(s.color, 0), s.alpha);
            if (s.thickness > 0) {
                cairo_set_line_width(cr, s.thickness);
                // Without anti-aliasing a stroke thinner than a pixel can miss every pixel centre and vanish;
                // such strokes are drawn by coverage, as faint lines. Fills and wider strokes keep exact colours.
                const bool thin = !antialias && deviceWidth(cr, s.thickness) < 1;
                if (thin) cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
                cairo_stroke(cr);
                // Switched back so that later fills and wider strokes are drawn without
                // anti-aliasing again.
                if (thin) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            } else {
                // A hairline is one device pixel wide whatever the scale: stroke with the identity matrix.
                cairo_save(cr);
                // Cairo transformed the points when the path was built, so this changes the width
                // of the pen but not the place of the line.
                cairo_identity_matrix(cr);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                cairo_restore(cr);
            }
        }
    }
    // The current path is not part of what cairo_save keeps, so it is cleared separately.
    cairo_new_path(cr);
    cairo_restore(cr);
}

uint64_t Graphics::version() const
{
    // Bitmaps do not report changes, so each fill's stored version is compared on every call, and
    // each difference raises _version once. This works on a const object because both counters are
    // mutable. The change callback is not run here.
    for (const auto& layer : _layers) {
        if (!layer.fill || !layer.fill->bitmap) continue;
        uint64_t v = layer.fill->bitmap->version();
        if (v != layer.fill->bitmapVersion) {
            layer.fill->bitmapVersion = v;
            ++_version;
        }
    }
    return _version;
}

const Graphics::Raster& Graphics::rasterize(double scaleX, double scaleY, bool antialias, bool premultiplied)
{
    double sx = std::abs(scaleX), sy = std::abs(scaleY);
    // Asked before the comparison, so that changed bitmap pixels make the kept raster stale.
    uint64_t v = version();
    if (_rasterVersion == v && _raster.scaleX == sx && _raster.scaleY == sy && _raster.antialias == antialias &&
        _raster.premultiplied == premultiplied)
        return _raster;
    // The key is stored before the early returns below, so an empty or failed result is kept as
    // well and the same request does not log its error again. The returned reference is to this
    // one raster, which the next call with other arguments overwrites.
    _raster = Raster{};
    _raster.scaleX = sx;
    _raster.scaleY = sy;
    _raster.antialias = antialias;
    _raster.premultiplied = premultiplied;
    _rasterVersion = v;
    geom::Rectangle b = bounds();
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy) || isEmpty()) return _raster;

    // One spare pixel on each side holds anti-aliased edges and hairlines (which add nothing to the bounds).
    double left = std::floor(b.x * sx) - 1, top = std::floor(b.y * sy) - 1;
    // Bounds from 10.3 to 20.6 at scale 2 give left = 20 - 1 = 19 and right = 42 + 1 = 43, so the
    // image is 24 pixels wide.
    double right = std::ceil(b.right() * sx) + 1, bottom = std::ceil(b.bottom() * sy) + 1;
    constexpr double LIMIT = 1 << 30;
    // The limit keeps right - left below 2^31, so the conversions to int that follow cannot
    // overflow. Written as a negated test, it also catches NaN.
    if (!(std::abs(left) < LIMIT && std::abs(top) < LIMIT && std::abs(right) < LIMIT && std::abs(bottom) < LIMIT)) {
        QLOG("ERROR: drawing too far from its origin to rasterise at scale ", sx, " x ", sy);
        return _raster;
    }
    int w = int(right - left), h = int(bottom - top);
    if (w > MAX_RASTER_SIDE || h > MAX_RASTER_SIDE) {
        QLOG("ERROR: drawing of ", w, " x ", h, " pixels is cut to ", MAX_RASTER_SIDE, " pixels a side");
        // Left and top stay as they are, so the cut removes the right and bottom parts.
        w = std::min(w, MAX_RASTER_SIDE);
        h = std::min(h, MAX_RASTER_SIDE);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        QLOG("ERROR: cannot rasterise a drawing of ", w, " x ", h, " pixels");
        cairo_surface_destroy(surface);
        return _raster;
    }
    cairo_t* cr = cairo_create(surface);
    // Translating before scaling makes the offset count in pixels: with left = 19 and scale 2,
    // local x = 10.3 lands at 20.6 - 19 = 1.6.
    cairo_translate(cr, -left, -top);
    cairo_scale(cr, sx, sy);
    paint(cr, antialias);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    _raster.width = w;
    _raster.height = h;
    _raster.left = int(left);
    _raster.top = int(top);
    _raster.pixels.resize(size_t(w) * size_t(h));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        uint32_t* dst = _raster.pixels.data() + size_t(y) * w;
        // Copied row by row because cairo's stride may be longer than the w * 4 bytes of a packed
        // row.
        std::memcpy(dst, data + size_t(y) * stride, size_t(w) * 4);
        if (!premultiplied)
            for (int x = 0; x < w; ++x) dst[x] = ArgbPixel::unpremultiply(dst[x]);
    }
    cairo_surface_destroy(surface);
    return _raster;
}

} // namespace platform::display
