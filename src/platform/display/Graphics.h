#pragma once
// The vector drawing of a Shape or Sprite: records fills, strokes and path commands, answers bounds and hit
// tests from the recorded paths, and rasterises them with cairo into an image kept until the commands or the
// scale change. Owned by its display object (one Graphics each).

#include "platform/display/BitmapData.h"
#include "platform/display/GradientType.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::display {

class Graphics {
public:
    // A rasterised image of the drawing. Pixel (i, j) covers local point ((left + i) / scaleX, (top + j) /
    // scaleY): draw it with worldMatrix * scale(1 / scaleX, 1 / scaleY) * translate(left, top). Scales are the
    // absolute values asked for; mirroring stays in the world matrix.
    struct Raster {
        std::vector<uint32_t> pixels; // width * height, row by row, 0xAARRGGBB
        int width = 0;
        int height = 0;
        int left = 0; // device pixels at the given scale
        int top = 0;
        double scaleX = 1;
        double scaleY = 1;
        bool premultiplied = true;
        bool antialias = true;
        bool isEmpty() const { return width <= 0 || height <= 0; }
    };

    Graphics() = default;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Drops every command, the fill and the line style.
    void clear();
    // Solid fill with colour 0xRRGGBB (a higher byte is ignored) at `alpha` 0..1. An alpha-0 fill paints
    // nothing but still takes hit tests.
    void beginFill(uint32_t color, double alpha = 1);
    // A bitmap pattern through `matrix` (copied now: later changes to the caller's matrix do not matter),
    // tiled when `repeat`, sampled bilinearly when `smooth`. The bitmap is shared: its changes show.
    void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const geom::Matrix* matrix = nullptr, bool repeat = true,
                         bool smooth = false);
    // A gradient over the box from Matrix::createGradientBox (the unit gradient -819.2 .. 819.2 mapped by
    // `matrix`); ratios 0..255 place the stops; colours beyond the ends pad.
    void beginGradientFill(GradientType type, const std::vector<uint32_t>& colors, const std::vector<double>& alphas,
                           const std::vector<double>& ratios, const geom::Matrix* matrix = nullptr);
    // Ends the current fill; its subpaths are closed.
    void endFill();
    // Ends stroking: later segments are not stroked.
    void lineStyle();
    // Strokes later segments `thickness` pixels wide (0 = a one-pixel hairline at any scale) with round caps
    // and joins. pixelHinting is accepted; strokes are not snapped.
    void lineStyle(double thickness, uint32_t color = 0, double alpha = 1, bool pixelHinting = false);

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // Quadratic Bezier through control point (cx, cy) to anchor (ax, ay).
    void curveTo(double cx, double cy, double ax, double ay);
    // Negative width or height draw the rectangle on the other side of (x, y).
    void drawRect(double x, double y, double width, double height);
    // ellipseWidth/ellipseHeight are the full sizes of the corner ellipse (radius = half of them).
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth)
    {
        drawRoundRect(x, y, width, height, ellipseWidth, ellipseWidth);
    }
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth, double ellipseHeight);
    void drawCircle(double x, double y, double radius);

    // True when nothing is filled or stroked (nothing to draw and nothing to hit).
    bool isEmpty() const;
    // Local bounds of everything filled or stroked, strokes widened by half their thickness; empty (0, 0, 0, 0)
    // when there is nothing.
    geom::Rectangle bounds() const;
    // True when local point (x, y) lies in a filled area (even-odd, any alpha) or on a painted stroke.
    bool hitTest(double x, double y) const;

    // The drawing at the given scale, kept until the commands, a bitmap fill's pixels or the arguments change.
    const Raster& rasterize(double scaleX, double scaleY, bool antialias = true, bool premultiplied = true);
    // Paints the drawing onto `cr` through its current matrix (fills even-odd, then each fill's strokes, in
    // drawing order). Used by rasterize and by drawing into bitmap data (antialias false there; strokes thinner
    // than a device pixel are anti-aliased all the same, or they could cover no pixel).
    void paint(cairo_t* cr, bool antialias) const;

    // Increases whenever what is drawn changes: a command, or the pixels of a bitmap used by a fill.
    uint64_t version() const;
    // Called after every command that changes the drawing (the owner marks itself for redraw).
    void setChangeCallback(std::function<void()> callback) { _onChange = std::move(callback); }

private:
    struct PathOp {
        enum Kind { MOVE, LINE, QUAD, CUBIC, CLOSE } kind;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    };
    struct GradientStop {
        double offset;
        uint32_t color;
        double alpha;
    };
    struct FillStyle {
        enum Kind { SOLID, BITMAP, GRADIENT } kind = SOLID;
        uint32_t color = 0;
        double alpha = 1;
        std::shared_ptr<BitmapData> bitmap;
        mutable uint64_t bitmapVersion = 0;
        geom::Matrix matrix;
        bool repeat = true;
        bool smooth = false;
        GradientType gradientType = GradientType::LINEAR;
        std::vector<GradientStop> stops;
    };
    struct LineStyle {
        double thickness = 0;
        uint32_t color = 0;
        double alpha = 1;
    };
    struct StrokeRun {
        LineStyle style;
        std::vector<PathOp> path;
    };
    // One fill (or none) with the strokes drawn while it was open, painted fill first.
    struct Layer {
        std::optional<FillStyle> fill;
        std::vector<PathOp> fillPath;
        std::vector<StrokeRun> strokes;
    };

    void beginLayer(std::optional<FillStyle> fill);
    Layer& currentLayer();
    StrokeRun& currentRun();
    // Adds a segment op (LINE, QUAD) ending at its last point to the open fill and stroke.
    void addSegment(const PathOp& op, double endX, double endY);
    // Adds a closed outline (MOVE ... CLOSE) to the open fill and stroke; the pen ends at its start.
    void addClosedShape(const std::vector<PathOp>& ops);
    void touched();
    static void buildPath(cairo_t* cr, const std::vector<PathOp>& ops);

    std::vector<Layer> _layers;
    bool _fillOpen = false;
    bool _fillNeedsMove = true;
    std::optional<LineStyle> _line;
    bool _runNeedsStart = true;
    double _penX = 0;
    double _penY = 0;
    mutable uint64_t _version = 1;
    mutable geom::Rectangle _bounds;
    mutable uint64_t _boundsVersion = 0;
    Raster _raster;
    uint64_t _rasterVersion = 0;
    std::function<void()> _onChange;
};

} // namespace platform::display
