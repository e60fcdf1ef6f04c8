// quarvel: compiled alone (file-scope helpers named like those of other files in this folder)
#include "platform/display/Renderer.h"

#include "platform/display/ArgbPixel.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/GlFramebuffer.h"
#include "platform/display/Graphics.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/QuadBatch.h"
#include "platform/display/RendererPass.h"
#include "platform/display/ShadowPass.h"
#include "platform/display/Stage.h"
#include "platform/display/TextureCache.h"
#include "platform/display/Tilemap.h"
#include "platform/runtime/Log.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace platform::display {

namespace {

// Vector rasters larger than this along a side are made at a lower scale (a huge zoom would exhaust memory).
constexpr double MAX_RASTER_SIDE = 8192;
// Frames a filter result may go unused before it is freed.
constexpr uint64_t KEEP_FILTER_FRAMES = 120;

bool near(double v, double target)
{
    return std::abs(v - target) < 1e-6;
}

// Whether texels map onto target pixels one to one (mirroring allowed): then nearest sampling is exact.
bool isPixelAligned(const geom::Matrix& m)
{
    return (near(std::abs(m.a), 1) && near(m.b, 0) && near(m.c, 0) && near(std::abs(m.d), 1));
}

// A target coordinate as a whole pixel, kept within a range where pixel arithmetic cannot overflow (objects
// far off the target, or at non-finite positions, clip to nothing).
int pixelCoord(double v, double (*round)(double))
{
    constexpr double LIMIT = 1e8;
    if (!(v == v)) return 0;
    return int(round(std::clamp(v, -LIMIT, LIMIT)));
}

PixelRect toPixels(const geom::Rectangle& r)
{
    auto nearest = [](double v) { return std::round(v); };
    int left = pixelCoord(r.x, nearest);
    int top = pixelCoord(r.y, nearest);
    int right = pixelCoord(r.x + r.width, nearest);
    int bottom = pixelCoord(r.y + r.height, nearest);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void fillColor(QuadInstance& q, const geom::ColorTransform& ct)
{
    q.mult[0] = float(ct.redMultiplier);
    q.mult[1] = float(ct.greenMultiplier);
    q.mult[2] = float(ct.blueMultiplier);
    q.mult[3] = float(ct.alphaMultiplier);
    q.offs[0] = float(ct.redOffset / 255.0);
    q.offs[1] = float(ct.greenOffset / 255.0);
    q.offs[2] = float(ct.blueOffset / 255.0);
    q.offs[3] = float(ct.alphaOffset / 255.0);
}

// Whether anything drawn through `ct` can show at all.
bool isInvisible(const geom::ColorTransform& ct)
{
    return ct.alphaMultiplier <= 0 && ct.alphaOffset <= 0;
}

// Whether pixels of alpha 1 drawn through `ct` stay at alpha 1 and fully transparent ones stay transparent, so
// that an opaque picture may be written without blending.
bool keepsOpaque(const geom::ColorTransform& ct)
{
    return ct.alphaMultiplier >= 1 && ct.alphaOffset == 0;
}

// Ends the drawing state however the pass is left (an error thrown by drawing code included).
struct PassGuard {
    bool& inPass;
    bool restore;
    ~PassGuard() { inPass = restore; }
};

} // namespace

PixelRect PixelRect::intersect(const PixelRect& o) const
{
    int l = std::max(x, o.x);
    int t = std::max(y, o.y);
    int r = std::min(x + w, o.x + o.w);
    int b = std::min(y + h, o.y + o.h);
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

QuadInstance makeQuad(const geom::Matrix& m, double x, double y, double w, double h, double u0, double v0, double u1,
                      double v1, const geom::ColorTransform& ct)
{
    QuadInstance q;
    q.a = float(m.a * w);
    q.b = float(m.b * w);
    q.c = float(m.c * h);
    q.d = float(m.d * h);
    q.tx = float(m.a * x + m.c * y + m.tx);
    q.ty = float(m.b * x + m.d * y + m.ty);
    q.u0 = float(u0);
    q.v0 = float(v0);
    q.u1 = float(u1);
    q.v1 = float(v1);
    fillColor(q, ct);
    q.straight = 0;
    return q;
}

namespace {

// The quad showing the image pixels `part` of `piece`, placed by `m` with the image pixel (originX, originY) at
// the local origin.
QuadInstance pieceQuad(const geom::Matrix& m, const TextureCache::Piece& piece, const geom::Rectangle& part,
                       double originX, double originY, const geom::ColorTransform& ct)
{
    double tw = piece.texWidth;
    double th = piece.texHeight;
    double left = piece.texX + (part.x - piece.x);
    double top = piece.texY + (part.y - piece.y);
    double right = piece.texX + (part.right() - piece.x);
    double bottom = piece.texY + (part.bottom() - piece.y);
    return makeQuad(m, part.x - originX, part.y - originY, part.width, part.height, left / tw, top / th, right / tw,
                    bottom / th, ct);
}

// Whether a quad placed by `m` and built by pieceQuad from image pixels starting at (partX, partY) samples the
// atlas exactly as it would the image's own texture: only unsmoothed, unscaled, unturned quads whose pixel
// centres fall clear of texel edges (at an edge, nearest sampling would pick by rounding noise, which differs
// between the two textures).
bool atlasSamplesAlike(const geom::Matrix& m, const QuadInstance& q, double partX, double partY)
{
    if (!isPixelAligned(m)) return false;
    auto clearOfEdge = [](double texel) {
        double f = texel - std::floor(texel);
        return f > 0.01 && f < 0.99;
    };
    // The texel coordinate of the centre of target pixel 0, up to whole texels.
    double u = partX + (0.5 - double(q.tx)) * (m.a > 0 ? 1 : -1);
    double v = partY + (0.5 - double(q.ty)) * (m.d > 0 ? 1 : -1);
    return clearOfEdge(u) && clearOfEdge(v);
}

// Texture entries already looked up while one tile map is drawn, by bitmap: open addressing over a table that
// doubles when half full and is emptied per map.
class EntryTable {
public:
    void begin()
    {
        if (_used == 0) return;
        std::fill(_slots.begin(), _slots.end(), Slot{});
        _used = 0;
    }
    // The entry slot of `key` (null when not yet known), made on first asking.
    TextureCache::Entry** find(const void* key)
    {
        if ((_used + 1) * 2 > _slots.size()) grow();
        size_t mask = _slots.size() - 1;
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = _slots[i];
            if (slot.key == key) return &slot.entry;
            if (!slot.key) {
                slot.key = key;
                ++_used;
                return &slot.entry;
            }
        }
    }

private:
    struct Slot {
        const void* key = nullptr;
        TextureCache::Entry* entry = nullptr;
    };
    static size_t hash(const void* key)
    {
        auto v = reinterpret_cast<uintptr_t>(key);
        return size_t((v >> 4) * 0x9E3779B97F4A7C15ull >> 20);
    }
    void grow()
    {
        std::vector<Slot> old = std::move(_slots);
        _slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        _used = 0;
        for (const Slot& slot : old) {
            if (!slot.key) continue;
            *find(slot.key) = slot.entry;
        }
    }
    std::vector<Slot> _slots;
    size_t _used = 0;
};

} // namespace

struct Renderer::Impl {
    // Declared first so it is destroyed last: the GL objects below may live in it.
    std::unique_ptr<HeadlessGlContext> ownContext;

    // The context the GL names below live in, with the id of the window it was current on: window ids are
    // never reused, so a new context at a freed context's address is still told apart.
    SDL_GLContext context = nullptr;
    Uint32 windowId = 0;
    bool ready = false;
    bool failed = false;
    bool warnedNoContext = false;
    QuadBatch batch;
    TextureCache cache;
    ShadowPass shadows;
    GlTexture white;
    GlFramebuffer frame; // the stage picture, row 0 at the top, unless the stage is drawn into the window
    int frameW = 0; // size of the last frame drawn
    int frameH = 0;
    bool direct = false; // the last frame went straight into the window's framebuffer
    GlFramebuffer offscreen; // target of drawing into pixels
    RenderStats stats;
    int glMaxTexture = 0;
    int cap = 0;
    bool antialias = true;

    PassState pass;
    bool inPass = false;

    // Shared content drawn by the last frame, to notice pixel changes that no display object reported.
    struct Watch {
        const void* object = nullptr; // BitmapData or Graphics
        bool isGraphics = false;
        std::weak_ptr<const void> life;
        uint64_t version = 0;
    };
    std::vector<Watch> watched;
    std::vector<Watch> drawing;

    struct FilterEntry {
        GlFramebuffer buffers[2];
        int result = 0;
        geom::Matrix matrix;
        geom::ColorTransform colorTransform;
        PixelRect region;
        std::vector<Watch> content;
        std::weak_ptr<const void> life;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<const DisplayObject*, FilterEntry> filterCache;
    uint64_t frameNumber = 1;

    std::vector<TileDrawItem> tiles; // kept between frames for its capacity
    EntryTable tileTextures;

    ~Impl()
    {
        if (ready && !isCurrent()) abandonGl();
    }

    bool isCurrent() const
    {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        return SDL_GL_GetCurrentContext() == context && (window ? SDL_GetWindowID(window) : 0) == windowId;
    }

    void abandonGl()
    {
        batch.abandon();
        cache.abandon();
        shadows.abandon();
        white.abandon();
        frame.abandon();
        offscreen.abandon();
        for (auto& [object, entry] : filterCache) {
            entry.buffers[0].abandon();
            entry.buffers[1].abandon();
        }
        filterCache.clear();
        ready = false;
    }

    bool ensureReady()
    {
        SDL_GLContext now = SDL_GL_GetCurrentContext();
        if (!now) {
            if (!warnedNoContext) QLOG("ERROR: no OpenGL context is current; the display list is not drawn");
            warnedNoContext = true;
            return false;
        }
        if (ready && !isCurrent()) {
            // Another context: the GL names we hold mean nothing there.
            abandonGl();
            failed = false;
        }
        if (ready) return true;
        if (failed && isCurrent()) return false;
        failed = false;
        context = now;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        windowId = window ? SDL_GetWindowID(window) : 0;
        // The filters' programs are built when a filter is first drawn.
        if (!batch.init()) {
            QLOG("ERROR: the renderer's shaders do not build; nothing is drawn");
            failed = true;
            return false;
        }
        const uint32_t opaqueWhite = 0xFFFFFFFF;
        white.upload(&opaqueWhite, 1, 1, 1);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMaxTexture);
        if (glMaxTexture <= 0) glMaxTexture = 2048;
        applyTextureCap();
        ready = true;
        return true;
    }

    // The bitmap's own textures (made now when it so far lives in the atlas only).
    const std::vector<TextureCache::Piece>& ownPieces(TextureCache::Entry& entry, const BitmapData& bitmap)
    {
        uint64_t uploadsBefore = cache.uploads();
        const auto& pieces = cache.ownPieces(entry, bitmap.data(), bitmap.width());
        stats.textureUploads += cache.uploads() - uploadsBefore;
        return pieces;
    }

    void applyTextureCap() { cache.setMaxTextureSize(cap > 0 ? std::min(cap, glMaxTexture) : glMaxTexture); }
    int textureLimit() const { return cache.maxTextureSize(); }

    bool watchedChanged() const
    {
        for (const auto& w : watched) {
            auto alive = w.life.lock();
            if (!alive) continue; // gone: its owner's removal already marked the list
            uint64_t now = w.isGraphics ? static_cast<const Graphics*>(w.object)->version()
                                        : static_cast<const BitmapData*>(w.object)->version();
            if (now != w.version) return true;
        }
        return false;
    }

    static bool contentChanged(const std::vector<Watch>& content)
    {
        for (const auto& w : content) {
            auto alive = w.life.lock();
            if (!alive) return true;
            uint64_t now = w.isGraphics ? static_cast<const Graphics*>(w.object)->version()
                                        : static_cast<const BitmapData*>(w.object)->version();
            if (now != w.version) return true;
        }
        return false;
    }

    // Whether the stage is drawn straight into the window's framebuffer (bound as `target`) rather than into a
    // picture of its own that is then copied there: a copy of the whole frame is a full-frame pass of its own on
    // a software rasteriser. Only when the window is exactly the frame's size and draws single-sampled, so that
    // every pixel comes out as in the picture.
    bool drawsStraightIntoWindow(GLuint target, int width, int height) const
    {
        if (target != 0) return false;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (!window) return false;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w != width || h != height) return false;
        GLint sampleBuffers = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        return sampleBuffers == 0;
    }

    // An opaque one-colour rectangle that covers the whole stage picture before anything else is drawn on it
    // (a level's background colour) becomes the clear colour: the same pixels without a full-frame pass of
    // shading and blending on a software rasteriser. True when it was drawn so.
    bool drawAsClear(const TextureCache::Entry& e, const geom::Matrix& toTarget, const RenderState& state)
    {
        if (!pass.stage || !pass.clips.empty() || batch.queuedTotal() != pass.queuedAtStart) return false;
        if (e.solidWidth <= 0 || e.solidHeight <= 0 || state.blendMode != BlendMode::NORMAL ||
            !state.colorTransform.isIdentity() || !isPixelAligned(toTarget))
            return false;
        geom::Rectangle covered =
            toTarget.transformRect(geom::Rectangle(e.solidX, e.solidY, e.solidWidth, e.solidHeight));
        if (covered.x > 0 || covered.y > 0 || covered.right() < pass.targetWidth ||
            covered.bottom() < pass.targetHeight)
            return false;
        const uint32_t c = e.solidColor;
        glClearColor(float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }

    // A raster that is one opaque filled rectangle in transparent black (a page's background band), drawn
    // unsmoothed and unturned: only its rectangle can change the target, and every pixel there samples the one
    // colour, so the rectangle alone is drawn from a one-texel texture of it. On a software rasteriser that
    // spares reading a texture as large as the rectangle for every pixel. Not when an alpha offset would light
    // the transparent texels, or when a pixel centre falls on a texel edge (there nearest sampling picks by
    // rounding noise). True when it was drawn so.
    bool drawSolidArea(TextureCache::Entry& e, const geom::Matrix& toTarget, const RenderState& state)
    {
        if (e.solidWidth <= 0 || e.solidHeight <= 0 || !isPixelAligned(toTarget)) return false;
        if (!(state.colorTransform.alphaOffset <= 0)) return false;
        QuadInstance quad =
            makeQuad(toTarget, e.solidX, e.solidY, e.solidWidth, e.solidHeight, 0, 0, 1, 1, state.colorTransform);
        quad.straight = -1;
        for (float m : quad.mult)
            if (!std::isfinite(m)) return false;
        if (!atlasSamplesAlike(toTarget, quad, e.solidX, e.solidY)) return false;
        const GLuint texel = cache.solidTexture(e);
        if (!texel) return false;
        batch.add(texel, false, state.blendMode, quad, keepsOpaque(state.colorTransform));
        return true;
    }

    // Starts drawing into the bound framebuffer of `width` x `height`.
    void beginTarget(int width, int height)
    {
        pass.targetWidth = width;
        pass.targetHeight = height;
        batch.begin(width, height, pass.bottomUp);
        applyClip();
    }

    void applyClip()
    {
        if (pass.clips.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const PixelRect& r = pass.clips.back();
        glEnable(GL_SCISSOR_TEST);
        // Offscreen targets keep row 0 at the top, so scissor rows are picture rows; a window counts from the
        // bottom.
        glScissor(r.x, pass.bottomUp ? pass.targetHeight - r.y - r.h : r.y, r.w, r.h);
    }

    // Pushes a clip in target pixels (intersected with the current one); false when nothing is left to draw.
    bool pushClip(const PixelRect& rect)
    {
        PixelRect r = pass.clips.empty() ? rect.intersect({0, 0, pass.targetWidth, pass.targetHeight})
                                         : rect.intersect(pass.clips.back());
        batch.flush();
        pass.clips.push_back(r);
        applyClip();
        return !r.isEmpty();
    }

    void popClip()
    {
        batch.flush();
        pass.clips.pop_back();
        applyClip();
    }

    void takeCounters()
    {
        stats.drawCalls += batch.drawCalls();
        stats.quads += batch.quads();
        stats.opaqueQuads += batch.opaqueQuads();
        batch.resetCounters();
    }

    void endFrame()
    {
        cache.endFrame();
        for (auto it = filterCache.begin(); it != filterCache.end();) {
            if (it->second.life.expired() || frameNumber - it->second.lastUsed > KEEP_FILTER_FRAMES) {
                it = filterCache.erase(it);
            } else {
                ++it;
            }
        }
        ++frameNumber;
    }
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) { }

Renderer::~Renderer() = default;

const RenderStats& Renderer::stats() const
{
    return _impl->stats;
}

void Renderer::resetStats()
{
    _impl->stats = RenderStats{};
}

void Renderer::setMaxTextureSize(int pixels)
{
    _impl->cap = pixels;
    if (_impl->ready) {
        _impl->applyTextureCap();
        _impl->cache.clear();
    }
}

int Renderer::maxTextureSize() const
{
    return _impl->ready ? _impl->textureLimit() : _impl->cap;
}

void Renderer::setAntialias(bool on)
{
    _impl->antialias = on;
}

int Renderer::frameWidth() const
{
    return _impl->frameW;
}

int Renderer::frameHeight() const
{
    return _impl->frameH;
}

bool Renderer::renderStage(Stage& stage, int width, int height)
{
    Impl& d = *_impl;
    if (width <= 0 || height <= 0) return false;
    if (d.inPass) {
        QLOG("ERROR: the stage cannot be drawn while a drawing is under way");
        return false;
    }
    if (!d.ensureReady()) return false;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    const bool direct = d.drawsStraightIntoWindow(GLuint(previous), width, height);
    bool targetChanged = width != d.frameW || height != d.frameH || direct != d.direct;
    if (!stage.isRenderDirty() && !targetChanged && !d.watchedChanged()) return false;

    if (direct) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        if (!d.frame.ensureSize(width, height)) return false;
        d.frame.bind();
    }
    d.frameW = width;
    d.frameH = height;
    d.direct = direct;
    glDisable(GL_SCISSOR_TEST);
    uint32_t color = stage.color();
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, 1.0f);
    // Only the colour: masks clip with the scissor, so nothing draws with or reads the stencil (clearing it
    // costs a full-frame pass of its own on a software rasteriser).
    glClear(GL_COLOR_BUFFER_BIT);

    {
        PassGuard guard{d.inPass, false};
        d.inPass = true;
        d.pass = PassState{};
        d.pass.fbo = direct ? 0 : d.frame.id();
        d.pass.bottomUp = direct;
        d.pass.stage = true;
        d.pass.queuedAtStart = d.batch.queuedTotal();
        d.drawing.clear();
        d.beginTarget(width, height);
        renderChildrenOf(stage, RenderState{});
        d.batch.flush();
        d.takeCounters();
    }
    stage.clearRenderDirty();

    glDisable(GL_SCISSOR_TEST);
    if (!direct) {
        // Present: the picture keeps row 0 at the top, GL's framebuffers at the bottom.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.frame.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
        glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));

    d.watched.swap(d.drawing);
    d.endFrame();
    ++d.stats.framesDrawn;
#ifdef QUARVEL_VALIDATE
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        QLOG("ERROR: GL error ", error, " while drawing the stage");
    }
#endif
    return true;
}

void Renderer::renderChildrenOf(DisplayObject& object, const RenderState& state)
{
    DisplayObjectContainer* container = object.asContainer();
    if (!container) return;
    // Index loop with a held reference: drawing code must not change the list, but a slip must not crash.
    for (int i = 0; i < container->numChildren(); ++i) {
        DisplayObjectPtr child = container->children()[size_t(i)];
        if (child) renderObject(*child, state);
    }
}

void Renderer::renderSubtree(DisplayObject& object, const RenderState& state)
{
    Impl& d = *_impl;
    DisplayObject* outer = d.pass.current;
    d.pass.current = &object;
    object.renderContent(*this, state);
    d.pass.current = outer;
    renderChildrenOf(object, state);
}

void Renderer::renderObject(DisplayObject& object, const RenderState& parent)
{
    Impl& d = *_impl;
    if (!d.inPass) {
        QLOG("ERROR: display objects are drawn only inside a render pass");
        return;
    }
    if (!object.visible() || object.isMask()) return;

    RenderState state;
    state.matrix = parent.matrix * object.localMatrix();
    state.colorTransform = object.colorTransform();
    state.colorTransform.alphaMultiplier *= object.alpha();
    state.colorTransform.concat(parent.colorTransform);
    state.blendMode = object.blendMode() != BlendMode::NORMAL ? object.blendMode() : parent.blendMode;

    int clips = 0;
    bool drawable = true;
    if (object.mask()) {
        // Only rectangles serve as masks, so the mask's bounds on the target are the clip. It also cuts the
        // object's filters.
        DisplayObject& mask = *object.mask();
        geom::Matrix toTarget = state.matrix * object.concatenatedMatrix().inverted() * mask.concatenatedMatrix();
        geom::Rectangle bounds = mask.getBounds(&mask);
        if (bounds.isEmpty()) {
            drawable = false;
        } else {
            ++clips;
            drawable = d.pushClip(toPixels(toTarget.transformRect(bounds)));
        }
        if (!d.pass.offscreen) mask.clearRenderDirty();
    }
    std::optional<PixelRect> scrollClip;
    if (const auto& scroll = object.scrollRect()) scrollClip = toPixels(state.matrix.transformRect(*scroll));
    if (drawable) {
        if (!object.filters().empty()) {
            // The scroll rectangle cuts the content; the shadow of what is left may fall outside it.
            renderFiltered(object, state, scrollClip);
        } else {
            if (scrollClip) {
                ++clips;
                drawable = d.pushClip(*scrollClip);
            }
            if (drawable) renderSubtree(object, state);
        }
        if (!d.pass.offscreen) object.clearRenderDirty();
    }
    while (clips-- > 0) d.popClip();
}

void Renderer::renderFiltered(DisplayObject& object, const RenderState& state,
                              const std::optional<PixelRect>& contentClip)
{
    Impl& d = *_impl;
    std::vector<ShadowPass::Params> passParams;
    for (const auto& filter : object.filters()) {
        if (!filter) continue;
        if (auto params = ShadowPass::paramsOf(*filter)) passParams.push_back(*params);
    }
    if (passParams.empty()) {
        if (contentClip && !d.pushClip(*contentClip)) {
            d.popClip();
            return;
        }
        renderSubtree(object, state);
        if (contentClip) d.popClip();
        return;
    }
    geom::Rectangle local = object.getBounds(&object);
    if (local.isEmpty()) return;
    geom::Rectangle onTarget = state.matrix.transformRect(local);
    if (contentClip) {
        onTarget =
            onTarget.intersection(geom::Rectangle(contentClip->x, contentClip->y, contentClip->w, contentClip->h));
        if (onTarget.isEmpty()) return;
    }
    int padX = 0;
    int padY = 0;
    for (const auto& params : passParams) {
        padX += params.padX();
        padY += params.padY();
    }
    auto down = [](double v) { return std::floor(v); };
    auto up = [](double v) { return std::ceil(v); };
    int left = pixelCoord(onTarget.x, down) - padX;
    int top = pixelCoord(onTarget.y, down) - padY;
    int right = pixelCoord(onTarget.right(), up) + padX;
    int bottom = pixelCoord(onTarget.bottom(), up) + padY;
    PixelRect region{left, top, right - left, bottom - top};
    // Work only on what can reach the visible part of the target (an effect reaches `pad` pixels inwards).
    PixelRect visible =
        d.pass.clips.empty() ? PixelRect{0, 0, d.pass.targetWidth, d.pass.targetHeight} : d.pass.clips.back();
    region = region.intersect({visible.x - padX, visible.y - padY, visible.w + 2 * padX, visible.h + 2 * padY});
    region.w = std::min(region.w, d.glMaxTexture);
    region.h = std::min(region.h, d.glMaxTexture);
    if (region.isEmpty()) return;

    Impl::FilterEntry scratch;
    Impl::FilterEntry* entry = &scratch;
    bool reuse = false;
    if (!d.pass.offscreen) {
        entry = &d.filterCache[&object];
        auto life = std::weak_ptr<const void>(object.weak_from_this());
        bool sameObject = !entry->life.owner_before(life) && !life.owner_before(entry->life);
        reuse = sameObject && !object.isRenderDirty() && entry->matrix == state.matrix &&
                entry->colorTransform == state.colorTransform && entry->region == region &&
                !Impl::contentChanged(entry->content);
        entry->life = life;
        entry->lastUsed = d.frameNumber;
    }

    if (!reuse) {
        d.batch.flush();
        PassState outer = d.pass;
        if (!entry->buffers[0].ensureSize(region.w, region.h) || !entry->buffers[1].ensureSize(region.w, region.h)) {
            return;
        }
        entry->buffers[0].bind();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        d.pass.clips.clear();
        d.pass.stage = false;
        d.pass.fbo = entry->buffers[0].id();
        d.beginTarget(region.w, region.h);
        if (contentClip) {
            d.pushClip({contentClip->x - region.x, contentClip->y - region.y, contentClip->w, contentClip->h});
        }

        RenderState inner = state;
        inner.matrix = geom::Matrix(1, 0, 0, 1, -region.x, -region.y) * state.matrix;
        inner.blendMode = BlendMode::NORMAL;
        size_t watchStart = d.drawing.size();
        renderSubtree(object, inner);
        d.batch.flush();
        entry->content.assign(d.drawing.begin() + long(watchStart), d.drawing.end());

        int current = 0;
        // A pass that cannot run leaves the picture as it was.
        for (const auto& params : passParams)
            if (d.shadows.apply(params, entry->buffers[current].texture(), entry->buffers[1 - current]))
                current = 1 - current;
        entry->result = current;
        entry->matrix = state.matrix;
        entry->colorTransform = state.colorTransform;
        entry->region = region;
        ++d.stats.filterPasses;

        d.pass = outer;
        glBindFramebuffer(GL_FRAMEBUFFER, d.pass.fbo);
        glViewport(0, 0, d.pass.targetWidth, d.pass.targetHeight);
        d.beginTarget(d.pass.targetWidth, d.pass.targetHeight);
    } else {
        d.drawing.insert(d.drawing.end(), entry->content.begin(), entry->content.end());
    }

    const GlTexture& result = entry->buffers[entry->result].texture();
    QuadInstance quad =
        makeQuad(geom::Matrix(), region.x, region.y, region.w, region.h, 0, 0, 1, 1, geom::ColorTransform());
    d.batch.add(result.id(), false, state.blendMode, quad);
    if (entry == &scratch) d.batch.flush(); // the scratch textures die at the end of this call
}

void Renderer::drawGraphics(Graphics& graphics, const RenderState& state)
{
    Impl& d = *_impl;
    if (!d.inPass || graphics.isEmpty() || isInvisible(state.colorTransform)) return;
    const geom::Matrix& m = state.matrix;
    double sx = std::hypot(m.a, m.b);
    double sy = std::hypot(m.c, m.d);
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return;
    // Rounded so that float noise in a transform does not force a new raster every frame.
    sx = std::round(sx * 10000.0) / 10000.0;
    sy = std::round(sy * 10000.0) / 10000.0;
    geom::Rectangle bounds = graphics.bounds();
    if (bounds.width * sx > MAX_RASTER_SIDE) sx = MAX_RASTER_SIDE / bounds.width;
    if (bounds.height * sy > MAX_RASTER_SIDE) sy = MAX_RASTER_SIDE / bounds.height;
    bool antialias = d.pass.offscreen ? false : d.antialias;

    // Rasters with and without anti-aliasing are kept apart, so drawing into bitmaps does not evict the
    // screen's texture.
    const void* key = reinterpret_cast<const char*>(&graphics) + (antialias ? 0 : 1);
    std::weak_ptr<const void> life;
    if (d.pass.current) life = d.pass.current->weak_from_this();
    uint64_t version = graphics.version();
    TextureCache::Entry* entry = d.cache.find(key, version, sx, sy, life);
    if (!entry) {
        const Graphics::Raster& raster = graphics.rasterize(sx, sy, antialias, true);
        ++d.stats.rasterizations;
        uint64_t uploadsBefore = d.cache.uploads();
        entry = &d.cache.store(key, version, raster.pixels.data(), raster.width, raster.height, raster.width,
                               raster.premultiplied, sx, sy, life);
        d.stats.textureUploads += d.cache.uploads() - uploadsBefore;
        entry->offsetX = raster.left;
        entry->offsetY = raster.top;
    }
    if (!life.expired()) d.drawing.push_back({&graphics, true, life, version});
    if (entry->pieces.empty()) return;

    geom::Matrix toTarget =
        m * geom::Matrix(1 / sx, 0, 0, 1 / sy, 0, 0) * geom::Matrix(1, 0, 0, 1, entry->offsetX, entry->offsetY);
    if (d.drawAsClear(*entry, toTarget, state) || d.drawSolidArea(*entry, toTarget, state)) return;
    bool smooth = !isPixelAligned(toTarget);
    // A raster that is an opaque rectangle in a transparent margin (a filled shape, a bitmap fill) is drawn as
    // that rectangle alone, without blending: the margin would change no pixel.
    const bool cut =
        !smooth && entry->opaqueWidth > 0 && state.blendMode == BlendMode::NORMAL && keepsOpaque(state.colorTransform);
    const geom::Rectangle opaque(entry->opaqueX, entry->opaqueY, entry->opaqueWidth, entry->opaqueHeight);
    for (const auto& piece : entry->pieces) {
        geom::Rectangle whole(piece.x, piece.y, piece.width, piece.height);
        if (cut) {
            geom::Rectangle part = whole.intersection(opaque);
            if (part.isEmpty()) continue;
            QuadInstance quad = pieceQuad(toTarget, piece, part, 0, 0, state.colorTransform);
            // Only where each target pixel samples the texel it sampled in the whole quad.
            if (atlasSamplesAlike(toTarget, quad, part.x, part.y)) {
                if (!entry->straight) quad.straight = -1;
                d.batch.add(piece.textureId, false, state.blendMode, quad, true);
                continue;
            }
        }
        QuadInstance quad = pieceQuad(toTarget, piece, whole, 0, 0, state.colorTransform);
        if (!entry->straight) quad.straight = -1;
        d.batch.add(piece.textureId, smooth, state.blendMode, quad);
    }
}

void Renderer::drawBitmapData(BitmapData& bitmap, const geom::Rectangle* sourceRect, const RenderState& state,
                              bool smoothing)
{
    Impl& d = *_impl;
    if (!d.inPass || bitmap.isEmpty() || isInvisible(state.colorTransform)) return;
    std::weak_ptr<const void> life = bitmap.weak_from_this();
    TextureCache::Entry* entry = d.cache.find(&bitmap, bitmap.version(), 1, 1, life);
    if (!entry) {
        uint64_t uploadsBefore = d.cache.uploads();
        entry = &d.cache.store(&bitmap, bitmap.version(), bitmap.data(), bitmap.width(), bitmap.height(),
                               bitmap.width(), false, 1, 1, life);
        d.stats.textureUploads += d.cache.uploads() - uploadsBefore;
    }
    if (!life.expired()) d.drawing.push_back({&bitmap, false, life, bitmap.version()});

    geom::Rectangle source = bitmap.rect();
    if (sourceRect) source = sourceRect->intersection(bitmap.rect());
    if (source.isEmpty()) return;
    bool smooth = smoothing || (d.pass.offscreen && d.pass.smoothing);
    if (isPixelAligned(state.matrix)) smooth = false;
    const bool opaque =
        keepsOpaque(state.colorTransform) && entry->isOpaque(source.x, source.y, source.width, source.height);
    if (entry->page >= 0 && !smooth) {
        QuadInstance quad = pieceQuad(state.matrix, entry->atlas, source, source.x, source.y, state.colorTransform);
        if (atlasSamplesAlike(state.matrix, quad, source.x, source.y)) {
            quad.straight = 1;
            d.batch.add(entry->atlas.textureId, smooth, state.blendMode, quad, opaque);
            return;
        }
    }
    for (const auto& piece : d.ownPieces(*entry, bitmap)) {
        geom::Rectangle area(piece.x, piece.y, piece.width, piece.height);
        geom::Rectangle part = area.intersection(source);
        if (part.isEmpty()) continue;
        QuadInstance quad = pieceQuad(state.matrix, piece, part, source.x, source.y, state.colorTransform);
        quad.straight = 1;
        d.batch.add(piece.textureId, smooth, state.blendMode, quad, opaque);
    }
}

void Renderer::drawTilemap(Tilemap& tilemap, const RenderState& state)
{
    Impl& d = *_impl;
    if (!d.inPass || isInvisible(state.colorTransform)) return;
    int mapWidth = tilemap.mapWidth();
    int mapHeight = tilemap.mapHeight();
    if (mapWidth <= 0 || mapHeight <= 0) return;
    d.tiles.clear();
    tilemap.flatten(d.tiles, state.matrix, state.blendMode);
    if (d.tiles.empty()) return;

    // Tiles are cut to the map's size (the clip is the map's bounds on the target: maps are not turned).
    if (!d.pushClip(toPixels(state.matrix.transformRect(geom::Rectangle(0, 0, mapWidth, mapHeight))))) {
        d.popClip();
        return;
    }
    const BitmapData* lastBitmap = nullptr;
    TextureCache::Entry* entry = nullptr;
    bool identityColor = state.colorTransform.isIdentity();
    d.tileTextures.begin();
    for (const TileDrawItem& item : d.tiles) {
        const BitmapData* bitmap = item.bitmap;
        if (!bitmap || bitmap->isEmpty()) continue;
        if (bitmap != lastBitmap) {
            // Tiles of many pictures alternate: each picture's texture is looked up once per map.
            lastBitmap = bitmap;
            TextureCache::Entry** known = d.tileTextures.find(bitmap);
            if (*known) {
                entry = *known;
            } else {
                std::weak_ptr<const void> life = bitmap->weak_from_this();
                entry = d.cache.find(bitmap, bitmap->version(), 1, 1, life);
                if (!entry) {
                    uint64_t uploadsBefore = d.cache.uploads();
                    entry = &d.cache.store(bitmap, bitmap->version(), bitmap->data(), bitmap->width(), bitmap->height(),
                                           bitmap->width(), false, 1, 1, life);
                    d.stats.textureUploads += d.cache.uploads() - uploadsBefore;
                }
                if (!life.expired()) d.drawing.push_back({bitmap, false, life, bitmap->version()});
                *known = entry;
            }
        }
        geom::ColorTransform ct;
        if (item.hasColorTransform) ct = item.colorTransform;
        ct.alphaMultiplier *= item.alpha;
        if (!identityColor) ct.concat(state.colorTransform);
        if (isInvisible(ct)) continue;
        geom::Rectangle source = item.rect.intersection(geom::Rectangle(0, 0, bitmap->width(), bitmap->height()));
        if (source.isEmpty()) continue;
        bool smooth = tilemap.smoothing() && !isPixelAligned(item.matrix);
        const bool opaque = keepsOpaque(ct) && entry->isOpaque(source.x, source.y, source.width, source.height);
        if (entry->page >= 0 && !smooth) {
            QuadInstance quad = pieceQuad(item.matrix, entry->atlas, source, item.rect.x, item.rect.y, ct);
            if (atlasSamplesAlike(item.matrix, quad, source.x, source.y)) {
                quad.straight = 1;
                d.batch.add(entry->atlas.textureId, smooth, item.blendMode, quad, opaque);
                continue;
            }
        }
        for (const auto& piece : d.ownPieces(*entry, *bitmap)) {
            geom::Rectangle part = source.intersection(geom::Rectangle(piece.x, piece.y, piece.width, piece.height));
            if (part.isEmpty()) continue;
            QuadInstance quad = pieceQuad(item.matrix, piece, part, item.rect.x, item.rect.y, ct);
            quad.straight = 1;
            d.batch.add(piece.textureId, smooth, item.blendMode, quad, opaque);
        }
    }
    d.popClip();
}

bool Renderer::renderToPixels(DisplayObject& source, const geom::Matrix& matrix,
                              const geom::ColorTransform& colorTransform, BlendMode blendMode,
                              const geom::Rectangle* clip, bool smoothing, int width, int height,
                              std::vector<uint32_t>& pixels)
{
    Impl& d = *_impl;
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return false;
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    if (!previousContext) {
        if (!d.ownContext) d.ownContext = HeadlessGlContext::create();
        if (!d.ownContext) {
            QLOG("ERROR: no OpenGL context for drawing into a bitmap; the bitmap is unchanged");
            return false;
        }
        d.ownContext->makeCurrent();
    }
    bool ok = d.ensureReady();
    if (ok && (width > d.glMaxTexture || height > d.glMaxTexture)) {
        QLOG("ERROR: cannot draw into a bitmap of ", width, " x ", height, " (the limit is ", d.glMaxTexture,
             " pixels a side)");
        ok = false;
    }
    if (ok) {
        if (d.inPass) d.batch.flush();
        bool outerInPass = d.inPass;
        PassState outer = d.pass;
        GLint previousFbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);

        ok = d.offscreen.ensureSize(width, height);
        if (ok) {
            d.offscreen.texture().upload(pixels.data(), width, height, width);
            d.offscreen.bind();
            PassGuard guard{d.inPass, outerInPass};
            d.inPass = true;
            d.pass = PassState{};
            d.pass.offscreen = true;
            d.pass.smoothing = smoothing;
            d.pass.fbo = d.offscreen.id();
            d.beginTarget(width, height);
            bool drawable = true;
            if (clip) drawable = d.pushClip(toPixels(*clip));
            if (drawable) {
                RenderState root;
                root.matrix = matrix;
                root.colorTransform = colorTransform;
                root.blendMode = blendMode;
                // The source's own transform, colour transform and clip are replaced by the arguments.
                renderSubtree(source, root);
            }
            d.batch.flush();
            d.takeCounters();
            pixels = d.offscreen.read(0, 0, width, height);
        }

        d.inPass = outerInPass;
        d.pass = outer;
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (d.inPass)
            d.beginTarget(d.pass.targetWidth, d.pass.targetHeight);
        else
            glDisable(GL_SCISSOR_TEST);
    }
    if (!previousContext) SDL_GL_MakeCurrent(previousWindow, nullptr);
    return ok;
}

std::vector<uint32_t> Renderer::readPixels(int x, int y, int width, int height)
{
    Impl& d = *_impl;
    std::vector<uint32_t> out;
    if (!d.ready || d.frameW <= 0 || !d.isCurrent()) return out;
    PixelRect r = PixelRect{x, y, width, height}.intersect({0, 0, d.frameW, d.frameH});
    if (r.isEmpty()) return out;
    if (d.inPass) d.batch.flush();
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    if (d.direct) {
        // The window's rows count from the bottom.
        out.resize(size_t(r.w) * size_t(r.h));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(r.x, d.frameH - r.y - r.h, r.w, r.h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
        for (int top = 0, bottom = r.h - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(out.begin() + long(top) * r.w, out.begin() + long(top + 1) * r.w,
                             out.begin() + long(bottom) * r.w);
    } else {
        out = d.frame.read(r.x, r.y, r.w, r.h);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    for (auto& p : out) p = ArgbPixel::unpremultiply(p);
    return out;
}

} // namespace platform::display
