#pragma once
// Draws the display list with OpenGL 3.3 core: walks the tree in painter's order, keeps textures of vector
// rasters, bitmaps and filter results until their content changes, and batches quads by texture and blend mode.
// The stage owns one; it needs a current GL context only from the first draw on.

#include "platform/display/RenderState.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::display {

class BitmapData;
class DisplayObject;
class Graphics;
class Stage;
class Tilemap;
struct PixelRect;

// Work done since the counters were last reset, so tests and benchmarks can prove what a frame cost.
struct RenderStats {
    uint64_t framesDrawn = 0;
    uint64_t drawCalls = 0;
    uint64_t quads = 0;
    uint64_t opaqueQuads = 0; // quads of opaque pixels, written without blending
    uint64_t rasterizations = 0; // vector rasters requested from Graphics because content or scale changed
    uint64_t textureUploads = 0; // texture (re)uploads of rasters and bitmaps
    uint64_t filterPasses = 0; // filter results recomputed
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the stage into the current framebuffer of `width` x `height` pixels when anything on it changed
    // (or the size did) and clears the stage's render-dirty flag. Returns whether it drew. A window's
    // framebuffer of that size is drawn into directly; any other target gets a copy of the renderer's own
    // picture.
    bool renderStage(Stage& stage, int width, int height);

    // Draws `object` and its subtree with `parent` as the state of its parent (the object's own transform,
    // colour transform, blend mode, clip and filters are applied here). Only valid inside a render pass.
    void renderObject(DisplayObject& object, const RenderState& parent);

    // Leaf drawing, called by display objects from renderContent. `state` is the object's own state.
    void drawGraphics(Graphics& graphics, const RenderState& state);
    // `sourceRect` (bitmap pixels) draws a part only; null draws the whole bitmap at (0, 0).
    void drawBitmapData(BitmapData& bitmap, const geom::Rectangle* sourceRect, const RenderState& state,
                        bool smoothing);
    void drawTilemap(Tilemap& tilemap, const RenderState& state);

    // Draws `source` (its own transform replaced by `matrix`) into a premultiplied target of `width` x
    // `height` pixels whose current content is `pixels` (0xAARRGGBB premultiplied, row by row), without
    // anti-aliasing; `pixels` receives the result. False, logged, when no GL context can be had.
    bool renderToPixels(DisplayObject& source, const geom::Matrix& matrix, const geom::ColorTransform& colorTransform,
                        BlendMode blendMode, const geom::Rectangle* clip, bool smoothing, int width, int height,
                        std::vector<uint32_t>& pixels);

    // Straight 0xAARRGGBB pixels of the last frame drawn by renderStage, row by row from the top; the rectangle
    // is clipped to the frame (empty when nothing was drawn yet). A frame drawn straight into the window is read
    // from the window's back buffer, so only until the window is next swapped.
    std::vector<uint32_t> readPixels(int x, int y, int width, int height);
    int frameWidth() const;
    int frameHeight() const;

    const RenderStats& stats() const;
    void resetStats();

    // Largest texture side used (GL's own limit unless lowered, e.g. by tests); bigger bitmaps are split.
    void setMaxTextureSize(int pixels);
    int maxTextureSize() const;

    // Anti-aliasing of vector rasters on screen (on by default; drawing into bitmaps never anti-aliases).
    void setAntialias(bool on);

private:
    void renderChildrenOf(DisplayObject& object, const RenderState& state);
    // The object's content and children in `state` (its own transform, clip and filters already applied).
    void renderSubtree(DisplayObject& object, const RenderState& state);
    // Draws the subtree offscreen (cut to `contentClip`, target pixels), then its filters' result.
    void renderFiltered(DisplayObject& object, const RenderState& state, const std::optional<PixelRect>& contentClip);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace platform::display
