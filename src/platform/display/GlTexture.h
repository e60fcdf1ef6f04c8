#pragma once
// One RGBA8 GL texture holding premultiplied pixels, row 0 at the top of the image. Owned by the texture cache,
// a framebuffer or a filter; the GL context it was made in must be current when it is used or destroyed.

#include <epoxy/gl.h>

#include <cstdint>

namespace platform::display {

class GlTexture {
public:
    GlTexture() = default;
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;
    GlTexture(GlTexture&& other) noexcept;
    GlTexture& operator=(GlTexture&& other) noexcept;

    // (Re)allocates `width` x `height` texels, uninitialised.
    void allocate(int width, int height);
    // Uploads premultiplied 0xAARRGGBB pixels; `stride` is in pixels. Allocates when the size differs.
    void upload(const uint32_t* pixels, int width, int height, int stride);
    // Replaces the `width` x `height` texels at (x, y) of the allocated texture; `stride` is in pixels.
    void uploadRegion(int x, int y, const uint32_t* pixels, int width, int height, int stride);
    // Nearest (false) or linear (true) sampling; edges are clamped.
    void setSmoothing(bool smooth);
    void bind(int unit = 0) const;
    // Forgets the GL name without deleting it (its context is gone).
    void abandon() { _id = 0; }

    GLuint id() const { return _id; }
    int width() const { return _width; }
    int height() const { return _height; }

private:
    void release();

    GLuint _id = 0;
    int _width = 0;
    int _height = 0;
    int _smoothing = -1; // unknown until set
};

} // namespace platform::display
