#pragma once
// Collects textured quads and draws them as instances of one unit quad, one draw call per run of quads that
// share a texture and a blend mode. Each quad carries its own transform, texture rectangle and colour transform,
// so a whole tile map of one tile set is a single call. A run whose quads all show straight texels untinted (most
// tiles and bitmaps, and vector rasters) is drawn by a leaner program that carries only position, texture
// rectangle and the kind of texels: the per-vertex and per-pixel work of the software rasteriser shrinks, and the
// pixels are the same. Owned by the
// renderer; GL context as for GlProgram.

#include "platform/display/BlendMode.h"
#include "platform/display/GlProgram.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace platform::display {

// One quad: the unit square (0..1, 0..1) mapped by (a, b, c, d, tx, ty) into target pixels, so the matrix holds
// the quad's size; the texture rectangle in normalised coordinates; a colour transform with offsets in 0..1.
struct QuadInstance {
    float a, b, c, d, tx, ty;
    float u0, v0, u1, v1;
    float mult[4]; // red, green, blue, alpha multipliers (not clamped)
    float offs[4]; // red, green, blue, alpha offsets / 255
    // 1: the texture holds straight (not premultiplied) colour; 0: premultiplied; -1: premultiplied by a
    // rasteriser, so no colour exceeds its alpha
    float straight;
};

class QuadBatch {
public:
    QuadBatch() = default;
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Builds the lean program and the buffers; false, logged, when its shaders do not build. The full program is
    // built on the first run of tinted quads.
    bool init();
    void abandon();
    bool isReady() const { return _vao != 0; }

    // Starts drawing into a target of `width` x `height` pixels whose row 0 is the top of the picture, or,
    // when `bottomUp`, whose row 0 is the bottom (a window's framebuffer).
    void begin(int width, int height, bool bottomUp = false);
    // Queues a quad sampled nearest or, when `smooth`, linearly; a change of texture, sampling, blend mode or
    // opacity draws what was queued first. An `opaque` quad (normal mode only) covers every pixel it touches
    // with alpha 1, so it is written without blending: source-over would give the same pixels at the cost of
    // reading and mixing the target's.
    void add(GLuint texture, bool smooth, BlendMode mode, const QuadInstance& quad, bool opaque = false);
    // Queues many quads of one texture, sampling and blend mode.
    void add(GLuint texture, bool smooth, BlendMode mode, const QuadInstance* quads, size_t count);
    // Draws everything queued. Call before changing any GL state (scissor, target, stencil).
    void flush();
    // Applies the blend state of a mode (colour is premultiplied everywhere).
    static void applyBlendMode(BlendMode mode);

    // Quads queued since the batch was made (never reset): tells whether anything was drawn since a moment.
    uint64_t queuedTotal() const { return _queuedTotal; }
    uint64_t drawCalls() const { return _drawCalls; }
    uint64_t quads() const { return _quads; }
    uint64_t opaqueQuads() const { return _opaqueQuads; }
    void resetCounters() { _drawCalls = _quads = _opaqueQuads = 0; }

    // Whether a quad shows straight or rasterised texels through the identity colour transform.
    static bool isPlain(const QuadInstance& quad)
    {
        return (quad.straight == 1 || quad.straight == -1) && quad.mult[0] == 1 && quad.mult[1] == 1 &&
               quad.mult[2] == 1 && quad.mult[3] == 1 && quad.offs[0] == 0 && quad.offs[1] == 0 && quad.offs[2] == 0 &&
               quad.offs[3] == 0;
    }

private:
    // What the lean program reads of a plain quad.
    struct PlainInstance {
        float a, b, c, d, tx, ty;
        float u0, v0, u1, v1;
        float straight;
    };
    void noteQueued(const QuadInstance* quads, size_t count);
    // Builds the full program on first need; false (logged once) when it does not build.
    bool ensureFullProgram();

    GlProgram _program;
    GLuint _vao = 0;
    GLuint _vbo = 0;
    GLint _projLocation = -1;
    bool _fullFailed = false;
    GlProgram _plainProgram;
    GLuint _plainVao = 0;
    GLuint _plainVbo = 0;
    GLint _plainProjLocation = -1;
    float _proj[4] = {1, 1, 0, 0};
    std::vector<QuadInstance> _queue;
    bool _queueIsPlain = true; // every queued quad is plain
    std::vector<PlainInstance> _plainScratch;
    GLuint _samplers[2] = {0, 0}; // nearest, linear
    GLuint _texture = 0;
    bool _smooth = false;
    BlendMode _mode = BlendMode::NORMAL;
    bool _opaque = false;
    uint64_t _drawCalls = 0;
    uint64_t _opaqueQuads = 0;
    uint64_t _quads = 0;
    uint64_t _queuedTotal = 0;
};

} // namespace platform::display
