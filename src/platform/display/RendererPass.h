#pragma once
// Internal to the renderer: the state of one drawing pass (target, clip stack, object being drawn) and the
// pixel rectangles clips are made of.

#include "platform/display/QuadBatch.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace platform::display {

class DisplayObject;

// A rectangle of whole target pixels, row 0 at the top.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool isEmpty() const { return w <= 0 || h <= 0; }
    PixelRect intersect(const PixelRect& o) const;
    bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct PassState {
    int targetWidth = 0;
    int targetHeight = 0;
    GLuint fbo = 0;
    std::vector<PixelRect> clips; // each already intersected with the one below
    bool offscreen = false; // drawing into bitmap pixels: no anti-aliasing, no caching of filters
    bool smoothing = false; // bitmaps smoothed in an offscreen pass
    bool stage = false; // drawing the stage's own picture
    bool bottomUp = false; // the target's row 0 is the bottom of the picture (the window's framebuffer)
    uint64_t queuedAtStart = 0; // the batch's count of queued quads when the pass began
    DisplayObject* current = nullptr;
};

// The quad showing (x, y, w, h) of local space through `m`, with texture rectangle (u0, v0) - (u1, v1).
QuadInstance makeQuad(const geom::Matrix& m, double x, double y, double w, double h, double u0, double v0, double u1,
                      double v1, const geom::ColorTransform& ct);

} // namespace platform::display
