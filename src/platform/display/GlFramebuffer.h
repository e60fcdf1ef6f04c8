#pragma once
// An offscreen render target: a colour texture plus a stencil buffer. Row 0 of the texture is the top of the
// picture drawn into it (the renderer projects accordingly), so it reads back and samples like an uploaded image.

#include "platform/display/GlTexture.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace platform::display {

class GlFramebuffer {
public:
    GlFramebuffer() = default;
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    // Makes the target `width` x `height` (contents undefined after a size change); false, logged, when GL
    // refuses the combination.
    bool ensureSize(int width, int height);
    void bind() const;
    // Premultiplied 0xAARRGGBB pixels of a rectangle of the bound target, top row first.
    std::vector<uint32_t> read(int x, int y, int width, int height) const;
    void abandon();

    const GlTexture& texture() const { return _color; }
    GlTexture& texture() { return _color; }
    GLuint id() const { return _fbo; }
    int width() const { return _color.width(); }
    int height() const { return _color.height(); }

private:
    void release();

    GLuint _fbo = 0;
    GLuint _stencil = 0;
    GlTexture _color;
};

} // namespace platform::display
